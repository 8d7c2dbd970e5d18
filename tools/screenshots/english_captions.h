// EnglishCaptions: English texts for the dialogs' built-in captions, so that the pictures read
// on a desktop without Hangul fonts. Only this tool installs it.
#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

namespace tervane::screenshots {

class EnglishCaptions final : public QTranslator
{
    Q_OBJECT

public:
    explicit EnglishCaptions(QObject* parent = nullptr);

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;

private:
    QHash<QString, QString> m_texts;
};

} // namespace tervane::screenshots
