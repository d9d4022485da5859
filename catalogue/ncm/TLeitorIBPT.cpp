/*
 * Reads an IBPT CSV fully into memory. Abrir clears the labels and items, reads and decodes the
 * file, splits it at '\n', skips the header and blank lines, and passes each other line to
 * LerLinha. LerLinha splits the line with Separar, checks its columns, and either appends an item
 * or returns a reason that Abrir passes to the error handler. The labels are filled only while
 * FItens is empty, so they come from the first accepted line, not from the header.
 */
#include "catalogue/ncm/TLeitorIBPT.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// This is a minimum: lines with more columns are accepted, and the extra columns are ignored.
constexpr int QuantidadeColunas = 13;

// Splits one line at ';'; a field in double quotes may hold ';' and doubled quotes.
QStringList Separar(const QString& ALinha)
{
    QStringList campos;
    QString atual;
    bool entreAspas = false;
    for (int i = 0; i < ALinha.size(); ++i) {
        const QChar c = ALinha.at(i);
        if (entreAspas) {
            if (c == u'"') {
                if (i + 1 < ALinha.size() && ALinha.at(i + 1) == u'"') {
                    atual += u'"';
                    ++i;
                } else {
                    entreAspas = false;
                }
            } else {
                atual += c;
            }
        } else if (c == u'"' && atual.isEmpty()) {
            // A quote opens a quoted field only when nothing has been collected for that field
            // yet; elsewhere it is kept as text. For example, a"b;"c;d" splits into a"b and c;d.
            entreAspas = true;
        } else if (c == u';') {
            campos << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last field is added after the loop. So "a;b;" gives three fields, the last one empty,
    // and an empty line gives one empty field.
    campos << atual;
    return campos;
}

} // namespace

QString TLeitorIBPT::Decodificar(const QByteArray& ABytes)
{
    // The bytes are copied so the byte-order mark can be removed without touching the caller's
    // array.
    QByteArray bytes = ABytes;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // hasError reflects the whole buffer, so one invalid sequence sends the entire file to
    // Latin-1, never a mix of the two.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (!utf8.hasError())
        return texto;
    return QString::fromLatin1(bytes);
}

std::optional<Currency> TLeitorIBPT::LerAliquota(const QString& ATexto)
{
    QString texto = ATexto.trimmed();
    // A blank rate reads as a zero Currency, not as a failure.
    if (texto.isEmpty())
        return Currency();
    // The comma becomes a point, so "13,45" is parsed as "13.45". Whether the text is a valid rate
    // is then up to Currency::fromXml, whose empty optional rejects the line.
    texto.replace(u',', u'.');
    return Currency::fromXml(texto);
}

bool TLeitorIBPT::Abrir()
{
    FErro.clear();
    FVersao.clear();
    FVigenciaInicio.clear();
    FVigenciaFim.clear();
    FChave.clear();
    FFonte.clear();
    FItens.clear();

    QFile arquivo(FArquivo);
    // The labels and items are already cleared, so a failed open leaves no data from an earlier
    // call.
    if (!arquivo.open(QIODevice::ReadOnly)) {
        FErro = QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(FArquivo, arquivo.errorString());
        return false;
    }
    const QString texto = Decodificar(arquivo.readAll());
    // Lines are split at '\n' only; the '\r' of CRLF files is removed line by line in the loop.
    QStringList linhas = texto.split(u'\n');
    // Splitting always yields at least one element, so an empty file fails here as "sem
    // cabeçalho". The header's content is never checked, only that it is not blank.
    if (linhas.isEmpty() || linhas.first().trimmed().isEmpty()) {
        FErro = QStringLiteral("Arquivo sem cabeçalho: %1").arg(FArquivo);
        return false;
    }
    for (int i = 1; i < linhas.size(); ++i) {
        QString linha = linhas.at(i);
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        if (linha.trimmed().isEmpty())
            continue;
        QString erro;
        // A rejected line is skipped whether or not a handler is set; the handler only receives
        // the report.
        if (!LerLinha(linha, erro) && FOnErro)
            FOnErro(i + 1, QStringLiteral("Linha %1: %2 [%3]").arg(i + 1).arg(erro, linha));
    }
    return true;
}

bool TLeitorIBPT::LerLinha(const QString& ALinha, QString& AErro)
{
    const QStringList c = Separar(ALinha);
    // Fewer than 13 fields rejects the line before any other column is looked at.
    if (c.size() < QuantidadeColunas) {
        AErro = QStringLiteral("esperadas %1 colunas, encontradas %2").arg(QuantidadeColunas).arg(c.size());
        return false;
    }
    TItemIBPT item;
    item.Codigo = c.at(0).trimmed();
    if (item.Codigo.isEmpty()) {
        AErro = QStringLiteral("código vazio");
        return false;
    }
    item.Ex = c.at(1).trimmed();
    bool ok = false;
    // The table kind must parse as an integer after trimming; blank or text fails.
    item.Tipo = c.at(2).trimmed().toInt(&ok);
    if (!ok) {
        AErro = QStringLiteral("tipo inválido \"%1\"").arg(c.at(2));
        return false;
    }
    item.Descricao = c.at(3).trimmed();
    Currency* aliquotas[] = {&item.NacionalFederal, &item.ImportadosFederal, &item.Estadual, &item.Municipal};
    // The four rates come from columns 4 to 7 in the order of the aliquotas array, and the first
    // invalid one rejects the whole line.
    for (int k = 0; k < 4; ++k) {
        const auto valor = LerAliquota(c.at(4 + k));
        if (!valor) {
            AErro = QStringLiteral("alíquota inválida \"%1\"").arg(c.at(4 + k));
            return false;
        }
        *aliquotas[k] = *valor;
    }
    // The labels come from columns 8 to 12 of the first accepted line only; later lines' values
    // are read past, not compared.
    if (FItens.isEmpty()) {
        FVigenciaInicio = c.at(8).trimmed();
        FVigenciaFim = c.at(9).trimmed();
        FChave = c.at(10).trimmed();
        FVersao = c.at(11).trimmed();
        FFonte = c.at(12).trimmed();
    }
    FItens << item;
    return true;
}
