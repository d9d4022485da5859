#include "platform/print/ReportFonts.h"

#include <array>
#include <utility>

#include "platform/print/ReportDefinition.h"

QString ReportFontFamily(const QString& familia)
{
    static const std::array<std::pair<const char16_t*, const char16_t*>, 11> tabela{{
        {u"Segoe UI", u"DejaVu Sans"},
        {u"Arial", u"Liberation Sans"},
        {u"Courier New", u"Liberation Mono"},
        {u"Lucida Console", u"DejaVu Sans Mono"},
        {u"Times New Roman", u"Liberation Serif"},
        {u"DejaVu Sans", u"DejaVu Sans"},
        {u"DejaVu Sans Mono", u"DejaVu Sans Mono"},
        {u"DejaVu Serif", u"DejaVu Serif"},
        {u"Liberation Sans", u"Liberation Sans"},
        {u"Liberation Mono", u"Liberation Mono"},
        {u"Liberation Serif", u"Liberation Serif"},
    }};
    const QString nome = familia.trimmed();
    for (const auto& [de, para] : tabela)
        if (nome.compare(QString::fromUtf16(de), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(para);
    return QStringLiteral("DejaVu Sans");
}

QFont ReportQFont(const ReportFont& fonte, double dpiDispositivo)
{
    QFont f(ReportFontFamily(fonte.family));
    // The painter scales layout units by dpi / 96, and the device's own dpi sizes the font again.
    f.setPointSizeF(fonte.pointSize * ReportUnitsPerInch / dpiDispositivo);
    f.setBold(fonte.bold);
    f.setItalic(fonte.italic);
    f.setUnderline(fonte.underline);
    // Unhinted outlines measure the same at every resolution, so lines broken at layout time
    // fit when printed.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
