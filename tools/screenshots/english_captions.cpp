/*
 * A Qt translator with a built-in table from Korean captions to English ones. The constructor
 * copies the table into m_texts, and translate looks each caption up there once the translator is
 * installed in the application.
 */
#include "english_captions.h"

namespace tervane::screenshots {

namespace {

// One table row: the caption as the dialogs have it, and the text shown instead.
struct Caption
{
    const char16_t* Source;
    const char16_t* English;
};

// Leading and trailing blanks of group titles are kept: the frames draw them.
constexpr Caption kCaptions[] = {
    {u"메인", u"Main"},
    {u"적용", u"Action"},
    {u"예외", u"Exceptions"},
    {u"전환", u"Convert"},
    {u"작업 이름", u"Job name"},
    {u"PC 폴더", u"PC folder"},
    {u"PDA 폴더", u"PDA folder"},
    {u"대상파일 (Can use Wild Card)", u"Target files (Can use Wild Card)"},
    {u"서브 폴더 회복", u"Sub-folders"},
    {u"추가", u"Add"},
    {u"편집", u"Edit"},
    {u"삭제", u"Delete"},
    {u" 한 방향 ", u" One way "},
    {u" 예외시킬 파일 (Can use Wildcard.) ", u" Files to exclude (Can use Wildcard.) "},
    {u" 예외 폴더 (Cannot  use Wildcard.) ", u" Folders to exclude (Cannot  use Wildcard.) "},
    {u" PC 파일 ", u" PC files "},
    {u" PDA 파일 ", u" PDA files "},
    {u"확인", u"OK"},
    {u"취소", u"Cancel"},
    {u"도움말", u"Help"},
    {u"Ce 폴더", u"CE folder"},
    {u"새 폴더", u"New folder"},
    {u"변경", u"Rename"},
    {u"생성", u"Create"},
    {u"Explorer에서 열기", u"Open in file manager"},
    {u"파일", u"File"},
    {u"폴더", u"Folder"},
    {u"대기", u"Wait"},
    {u"정지", u"Stop"},
    {u"닫기", u"Close"},
};

} // namespace

EnglishCaptions::EnglishCaptions(QObject* parent)
    : QTranslator(parent)
{
    for (const Caption& caption : kCaptions)
        m_texts.insert(QString::fromUtf16(caption.Source), QString::fromUtf16(caption.English));
}

// Context, remark and plural number are ignored, so a caption reads the same in every dialog. The
// match is exact, blanks included: " PC 파일 " is found, the same words without the outer blanks are
// not.
QString EnglishCaptions::translate(const char*, const char* sourceText, const char*, int) const
{
    // An empty result lets Qt fall back to the source text.
    return m_texts.value(QString::fromUtf8(sourceText));
}

} // namespace tervane::screenshots
