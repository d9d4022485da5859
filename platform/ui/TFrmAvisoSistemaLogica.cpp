/*
 * Turns the dialog's raw fields into the texts, captions and colours it shows, and into the button
 * each key presses. The kind and button-set comparisons go through igual and ignore case, except
 * the Esc check in BotaoDaTecla, which compares sTipo exactly.
 */
#include "platform/ui/TFrmAvisoSistemaLogica.h"

#include <Qt>

namespace {

bool igual(const QString& a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString ouPadrao(const QString& texto, const QString& padrao)
{
    // A text of only spaces gets the default, but a non-blank text is returned as given, with its
    // own surrounding spaces.
    return texto.trimmed().isEmpty() ? padrao : texto;
}

struct TCores
{
    QColor texto;
    QColor destaque;
};

TCores coresDe(const QString& icone)
{
    // The accented names must be written with their accents: the case-insensitive compare lets
    // "crítico" match, but "CRITICO" without the accent falls through to the blue pair.
    if (igual(icone, u"ERRO") || igual(icone, u"CRÍTICO"))
        return {QColor(0xAA, 0x00, 0x00), QColor(0xCC, 0x20, 0x20)};
    if (igual(icone, u"AVISO") || igual(icone, u"ATENÇÃO"))
        return {QColor(0xCC, 0x66, 0x00), QColor(0xFF, 0xAA, 0x00)};
    if (igual(icone, u"SUCESSO"))
        return {QColor(0x00, 0x88, 0x00), QColor(0x00, 0xAA, 0x00)};
    if (igual(icone, u"EXCLUIR"))
        return {QColor(0x88, 0x00, 0x00), QColor(0xCC, 0x00, 0x00)};
    // Any other kind, including "INFO", "PERGUNTA" or an empty one, gets the blue pair; its accent
    // is the colour the dialog's top line starts with.
    return {QColor(0x20, 0x40, 0x7A), QColor(0x62, 0xA5, 0xF4)};
}

} // namespace

QString TFrmAvisoSistemaLogica::TituloJanela() const
{
    return ouPadrao(sTituloJanela, QStringLiteral("Zavo - CONFIRMAÇÃO"));
}

QString TFrmAvisoSistemaLogica::TituloMensagem() const
{
    return ouPadrao(sTituloMensagem, QStringLiteral("Título da Pergunta"));
}

QString TFrmAvisoSistemaLogica::Texto() const
{
    return ouPadrao(sMSG, QStringLiteral("Digite aqui o texto da pergunta ou a pergunta detalhada"));
}

bool TFrmAvisoSistemaLogica::SomenteOk() const
{
    return igual(sTipo, u"OK");
}

QString TFrmAvisoSistemaLogica::LegendaConfirmar() const
{
    if (SomenteOk())
        return QStringLiteral("OK (ENTER)");
    if (igual(sTipo, u"PERGUNTA") || igual(sTipo, u"CONFIRMACAO"))
        return QStringLiteral("Sim (ENTER)");
    return QStringLiteral("Confirmar (ENTER)");
}

QString TFrmAvisoSistemaLogica::LegendaCancelar() const
{
    if (igual(sTipo, u"PERGUNTA") || igual(sTipo, u"CONFIRMACAO"))
        return QStringLiteral("Não (ESC)");
    return QStringLiteral("Cancelar (ESC)");
}

QColor TFrmAvisoSistemaLogica::CorTexto() const
{
    return coresDe(sCaminhoIcone).texto;
}

QColor TFrmAvisoSistemaLogica::CorDestaque() const
{
    return coresDe(sCaminhoIcone).destaque;
}

TFrmAvisoSistemaLogica::TBotao TFrmAvisoSistemaLogica::BotaoDaTecla(int tecla) const
{
    // Both the main Return key and the keypad Enter key confirm.
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
        return TBotao::Confirmar;
    if (tecla == Qt::Key_Escape)
        return sTipo == u"OK" ? TBotao::Confirmar : TBotao::Cancelar;
    return TBotao::Nenhum;
}
