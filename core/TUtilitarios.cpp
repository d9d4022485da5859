// Queries, SQL errors, grid formats, text and numbers. The look-ups are in
// TUtilitariosConsultas.cpp, the fiscal rules in TUtilitariosFiscal.cpp.

#include "core/TUtilitarios.h"

#include <cmath>

#include "core/TClassificacaoErro.h"
#include "core/TTratamentoErros.h"
#include "core/TdmConexao.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/money/FailureLog.h"

namespace {

// The steps of the list operations, the same for a query and a grid model.
bool estaAberta(const Query& q) { return q.isOpen(); }
// With these overloads the templates below call one name for both types: a query counts as open by
// isOpen and a model by isActive, and a model reopens through refresh rather than open.
bool estaAberta(const QueryModel& m) { return m.isActive(); }
void fechar(Query& q) { q.close(); }
void fechar(QueryModel& m) { m.close(); }
void abrir(Query& q) { q.open(); }
void abrir(QueryModel& m) { m.refresh(); }

// Null and already-open entries are skipped. A closed entry is closed once more before opening. An
// exception in either step is reported under "AbrirQueries", and the loop goes on with the next
// entry.
template <typename T>
void abrirLista(const QList<T*>& lista)
{
    for (T* item : lista) {
        if (!item || estaAberta(*item))
            continue;
        try {
            fechar(*item);
            abrir(*item);
        } catch (...) {
            // A failing entry is skipped; the others still open.
            FailureLog::reportCurrent(QStringLiteral("AbrirQueries"));
        }
    }
}

// The null and open checks sit inside the try, so an exception from isOpen or isActive is reported
// too and the loop continues.
template <typename T>
void fecharLista(const QList<T*>& lista)
{
    for (T* item : lista) {
        try {
            if (item && estaAberta(*item))
                fechar(*item);
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("FecharQueries"));
        }
    }
}

// Closing and opening have separate try blocks. A close that throws reports the failure and skips
// the open through continue, so that entry stays as it was. An entry that was already closed is
// simply opened.
template <typename T>
void atualizarLista(const QList<T*>& lista)
{
    for (T* item : lista) {
        if (!item)
            continue;
        try {
            if (estaAberta(*item))
                fechar(*item);
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("AtualizarQueries"));
            continue;
        }
        try {
            abrir(*item);
        } catch (...) {
            FailureLog::reportCurrent(QStringLiteral("AtualizarQueries"));
        }
    }
}

// A document mask of this program ("000\.000\.000\-00;0;_": sections mask, save-literals flag,
// blank character) as a QLineEdit input mask. In the mask "0" is a required digit (Qt's "9"),
// "9" an optional one (Qt's "0"), "\" makes the next character a literal and "!" (keep leading
// blanks) has no counterpart; the second section "1" saves the literals with the value.
QueryModel::ColumnFormat traduzirMascara(QStringView mascaraDocumento, QueryModel::ColumnFormat formato)
{
    // These are the characters special in a QLineEdit input mask, ';' and '\' included. A literal
    // from the document mask that is one of them gets a backslash, so Qt shows it as itself.
    static const QString especiaisQt = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    QString mascara;
    qsizetype i = 0;
    // Reads the first section, up to the first ';'. Trace of "00000\-000": each "0" becomes "9",
    // and "\-" gives "-", which is not special in Qt, so the mask becomes "99999-999".
    for (; i < mascaraDocumento.size() && mascaraDocumento[i] != u';'; ++i) {
        const QChar c = mascaraDocumento[i];
        // A backslash at the very end, with nothing after it, falls to the last branch and is
        // written escaped, as a literal backslash.
        if (c == u'\\' && i + 1 < mascaraDocumento.size()) {
            const QChar literal = mascaraDocumento[++i];
            if (especiaisQt.contains(literal))
                mascara += u'\\';
            mascara += literal;
        } else if (c == u'0') {
            mascara += u'9';
        } else if (c == u'9') {
            mascara += u'0';
        } else if (c == u'!') {
            continue;
        } else {
            if (especiaisQt.contains(c))
                mascara += u'\\';
            mascara += c;
        }
    }
    // i stands on the first ';' or at the end, so the split's first element is empty. For ";0;_"
    // the sections are "", "0" and "_": literals are not kept, and ";_" is appended. A mask
    // without ';' gives one empty section, so the flag is false and no blank character is added.
    const QStringList secoes = mascaraDocumento.mid(i).toString().split(u';');
    formato.editMaskKeepsLiterals = secoes.size() > 1 && secoes.at(1) == u"1";
    // Only the first character of the blank section is used.
    if (secoes.size() > 2 && !secoes.at(2).isEmpty())
        mascara += u';' + secoes.at(2).left(1);
    formato.editMask = mascara;
    return formato;
}

// Matching is by substring on the upper-cased name, in this order. "CPF_CNPJ" gets the CPF mask,
// and "RECEPCAO" gets the CEP mask. Any other text column gets an empty format.
QueryModel::ColumnFormat formatoPorNome(const QString& nome)
{
    const QString n = nome.toUpper();
    if (n.contains(u"CPF"))
        return traduzirMascara(u"000\\.000\\.000\\-00;0;_", {});
    if (n.contains(u"CNPJ"))
        return traduzirMascara(u"00\\.000\\.000\\/0000\\-00;0;_", {});
    if (n.contains(u"CEP"))
        return traduzirMascara(u"00000\\-000;0;_", {});
    if (n.contains(u"TELEFONE") || n.contains(u"CELULAR"))
        return traduzirMascara(u"\\(00\\)00000\\-0000;0;_", {});
    return {};
}

// `percentual` per cent of `valor`, exact, rounded once to four decimals.
Currency percentualDe(Currency valor, Currency percentual)
{
    // For 150 and 10 this is 150 × 10 ÷ 100 = 15.
    return Currency::multiplicarDividirABNT(valor, percentual, Currency(100), Currency::CasasDecimais);
}

QDate dataDe(TDateTime d)
{
    // Day 0 is 30/12/1899, the stored data's zero date, which date() gives as "no date".
    const QDate data = d.date();
    // An invalid date is replaced by 30/12/1899, so Dia, Mes and Ano give 30, 12 and 1899 rather
    // than the 0 an invalid QDate returns.
    return data.isValid() ? data : QDate(1899, 12, 30);
}

} // namespace

// When there is no data module, the exception leaves aQuery untouched. Otherwise the assignment
// destroys any query it held, without QueryLiberar's explicit close.
void TUtilitarios::QueryCriar(std::unique_ptr<Query>& aQuery)
{
    if (!dmConexao)
        throw DbError(QStringLiteral("Sem conexão com o banco de dados."));
    aQuery = std::make_unique<Query>(dmConexao->DBConexao);
}

// reset also runs after a failed close, so the pointer ends null either way.
void TUtilitarios::QueryLiberar(std::unique_ptr<Query>& aQuery)
{
    if (!aQuery)
        return;
    try {
        aQuery->close();
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("QueryLiberar"));
    }
    aQuery.reset();
}

void TUtilitarios::AbrirQueries(const QList<Query*>& aQueries) { abrirLista(aQueries); }
void TUtilitarios::AbrirQueries(const QList<QueryModel*>& aQueries) { abrirLista(aQueries); }
void TUtilitarios::FecharQueries(const QList<Query*>& aQueries) { fecharLista(aQueries); }
void TUtilitarios::FecharQueries(const QList<QueryModel*>& aQueries) { fecharLista(aQueries); }
void TUtilitarios::AtualizarQueries(const QList<Query*>& aQueries) { atualizarLista(aQueries); }
void TUtilitarios::AtualizarQueries(const QList<QueryModel*>& aQueries) { atualizarLista(aQueries); }

// The returned text uses Mensagem and the logged one uses MensagemLog, so the two can differ. The
// text is built before the try so the catch can still report it. An exception from Mensagem itself
// is not caught.
QString TUtilitarios::TratarErroSQL(const QString& Operacao, const std::exception& Erro)
{
    const QString texto = QStringLiteral("Erro em %1: %2").arg(Operacao, TClassificacaoErro::Mensagem(Erro));
    try {
        TTratamentoErros::LogarErro(QStringLiteral("SQL_ERRO: Erro em %1: %2").arg(Operacao, TClassificacaoErro::MensagemLog(Erro)),
                                    TTipoErro::teErro);
    } catch (...) {
        // The caller's neutral result matters more than the log line.
        FailureLog::report(QStringLiteral("TratarErroSQL"), texto + QStringLiteral(" (") + FailureLog::currentExceptionText() + u')');
    }
    return texto;
}

// Each column's format starts empty and is set by its name. Types in the default branch skip
// setColumnFormat and keep whatever format they had. Because the try surrounds the whole loop, an
// exception leaves the remaining columns unformatted.
void TUtilitarios::FormataCampo(QueryModel* aDataSet)
{
    if (!aDataSet || !aDataSet->isActive())
        return;
    try {
        for (int i = 0; i < aDataSet->columnCount(); ++i) {
            const QString nome = aDataSet->columnName(i);
            QueryModel::ColumnFormat formato;
            switch (aDataSet->columnType(i)) {
            case FieldType::Text:
                formato = formatoPorNome(nome);
                break;
            case FieldType::Integer:
                formato.displayFormat = QStringLiteral("#,##0");
                formato.editFormat = QStringLiteral("0");
                break;
            case FieldType::Numeric:
            case FieldType::Float:
                formato.displayFormat = aDataSet->isMoneyColumn(nome) ? QStringLiteral("R$ #,##0.00")
                                                                     : QStringLiteral("#,##0.00");
                formato.editFormat = QStringLiteral("0.00");
                break;
            case FieldType::Date:
                // Trace: "!" is dropped, the "9"s become "0" (optional) and the "0"s become "9"
                // (required), giving "00/00/9999;_" with literals kept by the flag "1".
                formato = traduzirMascara(u"!99/99/0000;1;_", {});
                formato.displayFormat = QStringLiteral("dd/mm/yyyy");
                break;
            case FieldType::Time:
                formato.displayFormat = QStringLiteral("hh:nn:ss");
                break;
            case FieldType::DateTime:
                formato.displayFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
                break;
            default:
                // BIGINT, Boolean, blobs and octets stay unformatted.
                continue;
            }
            aDataSet->setColumnFormat(nome, formato);
        }
    } catch (...) {
        // Formatting is cosmetic: the columns done so far keep their settings.
        FailureLog::reportCurrent(QStringLiteral("FormataCampo"));
    }
}

// The text is cut first and then padded: "ABCDEF" at 4 gives "ABCD", and "AB" gives "AB" followed
// by two blanks.
QString TUtilitarios::AlinhaEsquerda(const QString& Texto, int Tamanho)
{
    if (Tamanho <= 0)
        return {};
    return Texto.left(Tamanho).leftJustified(Tamanho, u' ');
}

// The rightmost characters are kept: "ABCDEF" at 4 gives "CDEF".
QString TUtilitarios::AlinhaDireita(const QString& Texto, int Tamanho)
{
    if (Tamanho <= 0)
        return {};
    return Texto.right(Tamanho).rightJustified(Tamanho, u' ');
}

// "7" at 3 gives "007"; a Tamanho of zero or below returns Valor as it is.
QString TUtilitarios::ZeroEsquerda(const QString& Valor, int Tamanho)
{
    return Valor.size() >= Tamanho ? Valor : Valor.rightJustified(Tamanho, u'0');
}

// Non-digits are dropped before counting, so "123.456.789-01" has 11 digits. Exactly 15 digits,
// like 12 or 13, gives the empty result.
QString TUtilitarios::Formata_CNPJ_CPF(const QString& texto)
{
    QString d;
    for (const QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            d += c;
    }
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() > 15)
        return QStringLiteral("0");
    return {};
}

// Only '0' to '9' pass, so a sign, a blank or a decimal mark gives false.
bool TUtilitarios::EhNumero(const QString& S)
{
    for (const QChar c : S) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// "1.234,56" becomes "1234,56" and then "1234.56". Only the first comma is replaced, so "1,2,3"
// becomes "1.2,3", which does not parse and gives 0.
double TUtilitarios::StringParaFloat(const QString& aValor)
{
    QString texto = aValor;
    texto.remove(u'.');
    const qsizetype virgula = texto.indexOf(u',');
    if (virgula >= 0)
        texto[virgula] = u'.';
    // QString::toDouble reads the C form whatever the locale; it also takes "inf" and "nan",
    // which no typed amount is.
    bool ok = false;
    const double valor = texto.trimmed().toDouble(&ok);
    return ok && std::isfinite(valor) ? valor : 0.0;
}

QString TUtilitarios::SubstituirCampoTexto(const QString& Text, const QString& oldstring, const QString& newstring)
{
    if (oldstring.isEmpty())
        return Text;
    QString resultado = Text;
    return resultado.replace(oldstring, newstring, Qt::CaseSensitive);
}

// A percentage of zero or below returns 0, not Valor. 200 at 10 gives 200 − 20 = 180.
Currency TUtilitarios::ValorComDesconto(Currency Valor, Currency nDesconto)
{
    if (nDesconto <= Currency(0))
        return {};
    return Valor - percentualDe(Valor, nDesconto);
}

Currency TUtilitarios::ValorComAcrescimo(Currency Valor, Currency nAcrescimo)
{
    if (nAcrescimo <= Currency(0))
        return {};
    return Valor + percentualDe(Valor, nAcrescimo);
}

namespace {

// A rate above 100 returns aValor itself, so 80 at 150 % gives 80. Exactly 100 goes through the
// formula and gives aValor as well.
Currency valorPercentual(Currency aValor, Percentage aPercentual, int aCasas)
{
    const Currency taxa = aPercentual.rate();
    if (aValor <= Currency(0) || taxa <= Currency(0))
        return {};
    if (taxa > Currency(100))
        return aValor;
    return Currency::multiplicarDividirABNT(aValor, taxa, Currency(100), aCasas);
}

} // namespace

Currency TUtilitarios::GetValorPercentual(Currency aValor, Percentage aPercentual)
{
    return valorPercentual(aValor, aPercentual, Currency::CasasDecimais);
}

// This differs from GetValorPercentual only in rounding to 2 decimals instead of CasasDecimais.
Currency TUtilitarios::GetValorPercentualCentavos(Currency aValor, Percentage aPercentual)
{
    return valorPercentual(aValor, aPercentual, 2);
}

// A null QVariant of any type, such as a NULL column, is empty. For text, only spaces are removed,
// so a tab is not empty. Currency and TDateTime are compared by their qMetaTypeId after the
// switch.
bool TUtilitarios::Empty(const QVariant& xValue)
{
    if (!xValue.isValid() || xValue.isNull())
        return true;
    switch (xValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return xValue.toInt() == 0;
    case QMetaType::Float:
    case QMetaType::Double:
        return xValue.toDouble() == 0.0;
    case QMetaType::QString:
        return QString(xValue.toString()).remove(u' ').isEmpty();
    case QMetaType::QDate:
        return xValue.toDate() == QDate(1899, 12, 30);
    default:
        break;
    }
    if (xValue.typeId() == qMetaTypeId<Currency>())
        return xValue.value<Currency>().isZero();
    if (xValue.typeId() == qMetaTypeId<TDateTime>())
        return xValue.value<TDateTime>().isNull();
    // Boolean, byte, 64-bit integer and anything else.
    return false;
}

// Dia, Mes and Ano go through dataDe, so the zero or an invalid date reads as 30/12/1899.
int TUtilitarios::Dia(TDateTime vData) { return dataDe(vData).day(); }
int TUtilitarios::Mes(TDateTime vData) { return dataDe(vData).month(); }
int TUtilitarios::Ano(TDateTime vData) { return dataDe(vData).year(); }
