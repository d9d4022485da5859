/*
 * Loads the shipping rows of one invoice for the company given at construction, fills two display
 * columns that the query leaves empty, and keeps the copy count on the current row's volumes.
 * Printing reopens the same invoice's rows into the second buffer, reads the sender from the
 * company view, and previews the label report over those rows with the copy count. The second
 * buffer is closed afterwards. Errors in the startup open and in printing are reported under
 * kContexto rather than thrown.
 */
#include "catalogue/etiquetas/TFrmEtiquetaCaixaLogica.h"

#include "catalogue/etiquetas/TFrmImpressaoEtiquetaCaixa.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "platform/db/Parameter.h"
#include "platform/db/Query.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportPreviewer.h"

namespace {

const QString kContexto = QStringLiteral("Etiqueta de Volumes");

// Only an NF-e in force ships: one cancelled, denied or never issued has no volumes to label
// (VIEW_VENDAS_VIGENTES, the rule every reader of the sales follows).
const QString kVigente =
    QStringLiteral(" AND EXISTS (SELECT 1 FROM VIEW_VENDAS_VIGENTES G WHERE G.CODIGO = R.ROMANEIO)");

// The computed columns start empty and are filled after every open.
const QString kSqlNotas = QStringLiteral(
    "SELECT R.*, CAST('' AS VARCHAR(60)) AS CLIENTE_FONE_FORMATADO, CAST('' AS VARCHAR(40)) AS VLR_TOTAL_FORMATADO"
    " FROM VIEW_ROMANEIO R"
    " WHERE R.EMPRESA = :EMPRESA AND R.NUMERO_NOTAFISCAL = :NUMERO_NOTAFISCAL") + kVigente +
    QStringLiteral(" ORDER BY R.NUMERO_NOTAFISCAL, R.CLIENTE_NOME, R.DATA_EMISSAO");

// These are the print rows: the same invoice and in-force filter, with duplicate rows removed and
// no placeholder columns.
const QString kSqlClientes =
    QStringLiteral("SELECT DISTINCT R.* FROM VIEW_ROMANEIO R WHERE R.EMPRESA = :EMPRESA "
                   "AND R.NUMERO_NOTAFISCAL = :NUMERO_NOTAFISCAL") + kVigente;

} // namespace

TFrmEtiquetaCaixaLogica::TFrmEtiquetaCaixaLogica(Connection& conexao, int empresa)
    : FConexao(conexao), FEmpresa(empresa), FNotas(std::make_unique<EditBuffer>(conexao)),
      FClientes(std::make_unique<EditBuffer>(conexao))
{
    QryNotasFiscais = FNotas.get();
    QryClientes = FClientes.get();
    QryNotasFiscais->setSql(kSqlNotas);
    QryClientes->setSql(kSqlClientes);
    // Every row change refreshes the copy count from that row's volumes.
    QObject::connect(QryNotasFiscais, &EditBuffer::currentChanged, QryNotasFiscais, [this] { AposRolar(); });
}

TFrmEtiquetaCaixaLogica::~TFrmEtiquetaCaixaLogica() = default;

// (11, "5555-1234") gives "(11) 5555-1234", and a one-digit DDD is zero-padded, so 5 gives "(05)
// ...". A DDD of 0 or below gives the phone alone, and a blank phone gives "NÃO INFORMADO"
// whatever the DDD. The phone is returned untrimmed; only the emptiness check trims it.
QString TFrmEtiquetaCaixaLogica::FoneFormatado(int ddd, const QString& fone)
{
    const QString f = fone.trimmed();
    if (ddd > 0 && !f.isEmpty())
        return QStringLiteral("(%1) %2").arg(ddd, 2, 10, QLatin1Char('0')).arg(fone);
    if (!f.isEmpty())
        return fone;
    return QStringLiteral("NÃO INFORMADO");
}

void TFrmEtiquetaCaixaLogica::FormCreate()
{
    try {
        // Opens with -1 as the invoice number, before any search has chosen one.
        AbrirLista(-1);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, kContexto);
    }
}

void TFrmEtiquetaCaixaLogica::AbrirLista(int numero)
{
    QryNotasFiscais->param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
    QryNotasFiscais->param(QStringLiteral("NUMERO_NOTAFISCAL")).setInteger(numero);
    QryNotasFiscais->open();
    QueryModel& m = QryNotasFiscais->model();
    // Finds the indexes of the two placeholder columns, which are used to replace each row's
    // values in place.
    const int fone = m.columnIndex(QStringLiteral("CLIENTE_FONE_FORMATADO"));
    const int total = m.columnIndex(QStringLiteral("VLR_TOTAL_FORMATADO"));
    for (int i = 0; i < m.rowCount(); ++i) {
        QList<QVariant> valores = m.rowValues(i);
        valores[fone] = FoneFormatado(m.field(i, QStringLiteral("CLIENTE_DDD")).asInteger(),
                                      m.field(i, QStringLiteral("CLIENTE_FONE")).asString());
        // Uses the total's text as the field gives it, prefixed with "R$ ".
        valores[total] = QStringLiteral("R$ ") + m.field(i, QStringLiteral("VLR_TOTAL")).asString();
        m.setRowValues(i, valores);
    }
    TUtilitarios::FormataCampo(&m);
    QueryModel::ColumnFormat volume;
    volume.displayFormat = QStringLiteral("###,##0");
    m.setColumnFormat(QStringLiteral("TRANSPORTADORA_VOLUME"), volume);
    QueryModel::ColumnFormat valor;
    valor.displayFormat = QStringLiteral("###,##0.00");
    m.setColumnFormat(QStringLiteral("VLR_TOTAL"), valor);
    // Makes the copies follow the current row after the reopen as well.
    AposRolar();
}

void TFrmEtiquetaCaixaLogica::AposRolar()
{
    // With no current row, the previous count is kept.
    if (QryNotasFiscais->hasCurrent())
        FCopias = QString::number(QryNotasFiscais->field(QStringLiteral("TRANSPORTADORA_VOLUME")).asInteger());
}

TConfigPesquisa TFrmEtiquetaCaixaLogica::ConfigPesquisaNotas(int empresa)
{
    TConfigPesquisa c;
    c.Sql = QStringLiteral("SELECT * FROM VIEW_NOTAFISCAL");
    // The company is the session's number, never typed text.
    c.Filtro = QStringLiteral("TIPONF = 'NFE' AND EMPRESA = %1").arg(empresa);
    c.Ordem = QStringLiteral("NOTAFISCAL");
    c.Campos = {
        {QStringLiteral("PEDIDO"), QStringLiteral("PEDIDO:"), TTipoBusca::tbIgual},
        {QStringLiteral("NOTAFISCAL"), QStringLiteral("NOTA FISCAL:"), TTipoBusca::tbIgual},
        {QStringLiteral("EMISSAO"), QStringLiteral("EMISSÃO:"), TTipoBusca::tbSomenteExibir},
        {QStringLiteral("CFOP"), QStringLiteral("CFOP:"), TTipoBusca::tbIgual},
        {QStringLiteral("IMPRESSO"), QStringLiteral("IMPRESSO:"), TTipoBusca::tbComecaCom},
        {QStringLiteral("OPERACAO"), QStringLiteral("OPERAÇÃO:"), TTipoBusca::tbComecaCom},
        {QStringLiteral("CLIENTE_NOME"), QStringLiteral("CLIENTE:"), TTipoBusca::tbComecaCom},
        {QStringLiteral("NF_QTDE_PRODUTOS"), QStringLiteral("QTDE PRODUTOS:"), TTipoBusca::tbSomenteExibir, false,
         QStringLiteral("###,##0")},
        {QStringLiteral("NF_VALOR_PRODUTOS"), QStringLiteral("VALOR PRODUTOS:"), TTipoBusca::tbSomenteExibir, false,
         QStringLiteral("###,##0.00")},
        {QStringLiteral("NF_VALOR_TOTAL"), QStringLiteral("VALOR NF:"), TTipoBusca::tbSomenteExibir, false,
         QStringLiteral("###,##0.00")},
    };
    // BtnProcurarClick reads the chosen row's NOTAFISCAL to reopen the list.
    c.CampoRetorno = QStringLiteral("NOTAFISCAL");
    return c;
}

void TFrmEtiquetaCaixaLogica::BtnImprimirClick()
{
    // With no current row, the number is 0 and the label gets an empty invoice text.
    const int numero =
        QryNotasFiscais->hasCurrent() ? QryNotasFiscais->field(QStringLiteral("NUMERO_NOTAFISCAL")).asInteger() : 0;
    try {
        QryClientes->param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        QryClientes->param(QStringLiteral("NUMERO_NOTAFISCAL")).setInteger(numero);
        QryClientes->open();
        TRemetenteEtiqueta remetente;
        Query empresa(FConexao, QStringLiteral("SELECT EMP_NOME, EMP_FONE, EMP_ENDERECO, EMP_BAIRRO, EMP_CIDADE,"
                                               " EMP_UF, EMP_CEP FROM VIEW_EMPRESA WHERE EMPRESA = :EMPRESA"));
        empresa.param(QStringLiteral("EMPRESA")).setInteger(FEmpresa);
        empresa.open();
        // If no company row is found, the sender keeps its default.
        if (!empresa.eof())
            remetente = {empresa.field(QStringLiteral("EMP_NOME")).asString(),
                         empresa.field(QStringLiteral("EMP_FONE")).asString(),
                         empresa.field(QStringLiteral("EMP_ENDERECO")).asString(),
                         empresa.field(QStringLiteral("EMP_BAIRRO")).asString(),
                         empresa.field(QStringLiteral("EMP_CIDADE")).asString(),
                         empresa.field(QStringLiteral("EMP_UF")).asString(),
                         empresa.field(QStringLiteral("EMP_CEP")).asString()};
        empresa.close();
        const QString nota = QryNotasFiscais->hasCurrent() ? QString::number(numero) : QString();
        ReportDocument documento =
            LayoutReport(TFrmImpressaoEtiquetaCaixa::RLReport1(nota, remetente), &QryClientes->model());
        // One label per volume: the print dialog starts at the "Cópias:" count.
        bool ok = false;
        const int copias = FCopias.trimmed().toInt(&ok);
        // "5" gives 5 copies; blank or non-numeric text gives 1.
        documento.setCopies(ok ? copias : 1);
        ReportPreviewer::current().preview(documento);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, kContexto);
    }
    // Closes the buffer whether the preview ran or failed.
    QryClientes->close();
}
