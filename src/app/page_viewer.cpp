/*
 * Shows a local file in a text browser window: HTML is rendered, anything else appears as plain
 * text. Show reads the file first, so a failure leaves the window untouched, then follows one
 * immediate forward if its target exists, loads the page and brings the window to the front.
 */
#include "app/page_viewer.h"

#include "dialogs/dialog_look.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tervane::app {

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 560;

bool IsHtml(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

// The target of a page that forwards at once (meta refresh), resolved against the page.
QUrl ForwardTarget(const QUrl& page, const QString& html)
{
    // Wants http-equiv ahead of content, with both values in double quotes. In /help/start.html,
    // content="0; url=en/index.html" leads to /help/en/index.html.
    static const QRegularExpression refresh(
        QStringLiteral(
            R"re(http-equiv\s*=\s*"refresh"[^>]*content\s*=\s*"\d+\s*;\s*url=([^"]+)")re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = refresh.match(html);
    return match.hasMatch() ? page.resolved(QUrl(match.captured(1))) : QUrl();
}

} // namespace

PageViewer::PageViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PageViewer"));
    // Closing deletes the object, so it must live on the heap and callers must not keep a plain
    // pointer past that.
    setAttribute(Qt::WA_DeleteOnClose);
    dialogs::KeepDialogLook(*this);
    m_browser = new QTextBrowser;
    m_browser->setReadOnly(true);
    m_browser->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(kWidth, kHeight);
}

bool PageViewer::Show(const QUrl& url)
{
    QUrl target = url;
    const QString path = url.toLocalFile();
    QFile file(path);
    // A URL that is not a local file gives an empty path and ends here.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (IsHtml(path)) {
        const QUrl forward = ForwardTarget(url, QString::fromUtf8(bytes));
        if (forward.isValid() && QFileInfo(forward.toLocalFile()).isFile())
            target = forward;
        // Relative pictures are looked up beside the page finally shown, not beside the forwarding
        // one.
        m_browser->setSearchPaths({QFileInfo(target.toLocalFile()).absolutePath()});
        m_browser->setSource(target, QTextDocument::HtmlResource);
        if (!target.fragment().isEmpty())
            m_browser->scrollToAnchor(target.fragment());
    } else {
        m_browser->setPlainText(QString::fromUtf8(bytes));
        m_browser->setLineWrapMode(QTextEdit::NoWrap);
    }
    setWindowTitle(m_browser->documentTitle().isEmpty() ? QFileInfo(path).fileName()
                                                        : m_browser->documentTitle());
    show();
    raise();
    activateWindow();
    return true;
}

} // namespace tervane::app
