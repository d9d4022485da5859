// The receivables reports over 40 titles of two customers (one blocked) with four-decimal
// amounts, settled, open and cancelled: the statement's SQL as a table of filters, the
// statement's PDF (pdftotext -layout) and XLSX (xlsx2csv) against SUMs over FIN_CTARECEBER, the
// open-titles report's total and footer, a failing statement and the missing print right.

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TUtilitarios.h"
#include "finance/FormulariosFinanceiro.h"
#include "finance/receber/relatorios/TFrmRelCtaReceber.h"
#include "finance/receber/relatorios/TRelatoriosReceber.h"
#include "platform/money/Format.h"
#include "platform/print/ReportOutput.h"
#include "platform/print/ReportSpreadsheet.h"
#include "tests/finance/receber/ContasReceberTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RecordingPreviewer.h"

namespace {

// Fixture: named company 1 made active, customer 7 and blocked customer 8, and 40 titles whose
// flags and amounts vary by code, so every filter and total has rows on both sides of it.
class RelatoriosReceber : public ContasReceberTeste
{
protected:
    void SetUp() override
    {
        ContasReceberTeste::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET RAZAO_SOCIAL = 'LOJA MODELO COMERCIO LTDA' WHERE EMPRESA = 1"));
        empresa.DefinirEmpresaAtiva(1);
        cliente(7, QStringLiteral("MARIA DA SILVA"), QStringLiteral("123.456.789-09"));
        cliente(8, QStringLiteral("ANTONIO BLOQUEADO"));
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET BLOQUEADO = 'SIM' WHERE CODIGO = 8"));
        // 40 titles, due from 02/05/2025 every 5 days; every third settled, every seventh
        // cancelled with its sale; amounts with four decimals.
        for (int i = 0; i < 40; ++i) {
            // Due dates run from 02/05/2025 every 5 days; i = 36 falls on 29/10/2025, the last day
            // of the default period, so titles 137 to 139 fall outside it.
            const QDate vencimento = QDate(2025, 5, 2).addDays(5 * i);
            // Codes 100 to 139; even i belongs to customer 7, odd i to customer 8; the amount for
            // i = 0 is "50,1234", for i = 39 "167,1897"; each title is issued 30 days before it is
            // due.
            titulo({.codigo = 100 + i, .cliente = i % 2 == 0 ? 7 : 8, .documento = QStringLiteral("DUP-%1").arg(i),
                    .valor = QStringLiteral("%1,%2").arg(50 + 3 * i).arg(1234 + 17 * i, 4, 10, QLatin1Char('0')),
                    .data = vencimento.addDays(-30), .vencimento = vencimento});
        }
        // Four-decimal expenses (1.0125 times CODIGO mod 4) and discounts (0.3333 times CODIGO mod
        // 3), so the totals show how the report rounds.
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET DESPESAS_TOTAL = 1.0125 * MOD(CODIGO, 4),"
                                " DESCONTOVALOR = 0.3333 * MOD(CODIGO, 3)"));
        // Received in cents, as every settlement is.
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = CAST(VALOR AS NUMERIC(18, 2)) - 0.01 * MOD(CODIGO, 5),"
                                " DATA_PAGTO = VENCIMENTO WHERE MOD(CODIGO, 3) = 0"));
        // Runs after the settlement update, so a code divisible by both 3 and 7, such as 105
        // (DUP-5), ends up cancelled with its payment date still set.
        executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'CENCELADO', VALOR_PAGO = 0, MOTIVO_BAIXA = 999"
                                " WHERE MOD(CODIGO, 7) = 0"));
    }
    // Default filters: the due-date period 02/05/2025 to 29/10/2025, ordered by due date.
    static TFiltrosRelReceber filtros()
    {
        TFiltrosRelReceber f;
        f.DataIni = QDate(2025, 5, 2);
        f.DataFim = QDate(2025, 10, 29);
        f.OrdemDados = OrdemDadosReceber(0);
        return f;
    }
    template <class R>
    bool criar(const TFiltrosRelReceber& f)
    {
        // Passes every filter field to the report's static CreateReport with no parent widget, the
        // way the dialog would call it.
        return R::CreateReport(nullptr, f.DataIni, f.DataFim, f.RestricaoCredito, f.Cliente, f.Vendedor, f.ContaCaixa,
                               f.Carteira, f.ContaCorrente, f.FormaPagamento, f.OrdemDados, f.AgruparIndex,
                               f.ChkClientes, f.ChkRepres, f.ChkContaCaixa, f.ChkCarteira, f.ChkContaBancaria,
                               f.ChkFormaPagto);
    }
    // A SUM over FIN_CTARECEBER as the report prints it.
    QString soma(const QString& AExpressao, const QString& ACondicao)
    {
        // Formats the sum with the report's mask, so the result can be searched for in the printed
        // text.
        Query q(dm.DBConexao, QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM FIN_CTARECEBER WHERE EMPRESA = 1 AND %2")
                                  .arg(AExpressao, ACondicao));
        q.open();
        return FormatFloat(u"#,##0.00", q.field(0).asCurrency());
    }
    RecordingPreviewer previa;
};

TEST_F(RelatoriosReceber, StatementSqlByFilters)
{
    struct Caso
    {
        const char* nome;
        std::function<void(TFiltrosRelReceber&)> preparar;
        TTipoRelReceber tipo;
        QString sql;
    };
    // The statement counts a title as every receivables figure does.
    const QString devido = QStringLiteral(" AND ") + TUtilitarios::CondicaoReceberContado() + QStringLiteral(" ");
    // Cancelled titles are excluded in every statement variant.
    const QString base =
        QStringLiteral(" SELECT * FROM VIEW_FIN_CTARECEBER  WHERE EMPRESA=:EMPRESA  AND QUITADO <> 'CENCELADO' ") + devido;
    // AgruparIndex picks the date column that the period applies to; unchecked "all" boxes with
    // codes add one equality each, a blank code adds nothing, and the open-titles kind filters on
    // a :QUITADO parameter.
    const Caso casos[] = {
        {"due date", [](auto&) {}, TTipoRelReceber::Extrato,
         base + QStringLiteral(" AND (VENCIMENTO>=:data1 AND VENCIMENTO<=:data2)  ORDER BY   VENCIMENTO, NOME_CLIENTE ")},
        {"issue date",
         [](auto& f) {
             f.AgruparIndex = 1;
             f.OrdemDados = OrdemDadosReceber(1);
         },
         TTipoRelReceber::Extrato,
         base + QStringLiteral(" AND (DATA_EMISSAO>=:data1 AND DATA_EMISSAO<=:data2)  ORDER BY   DATA_EMISSAO, NOME_CLIENTE ")},
        {"payment date",
         [](auto& f) {
             f.AgruparIndex = 2;
             f.OrdemDados = OrdemDadosReceber(2);
         },
         TTipoRelReceber::Extrato,
         base + QStringLiteral(" AND (DATA_PAGAMENTO>=:data1 AND DATA_PAGAMENTO<=:data2)  ORDER BY   DATA_PAGAMENTO, NOME_CLIENTE ")},
        {"restriction and every code",
         [](auto& f) {
             f.RestricaoCredito = RestricaoCreditoReceber(2);
             f.ChkClientes = f.ChkRepres = f.ChkContaCaixa = f.ChkCarteira = f.ChkContaBancaria = f.ChkFormaPagto = false;
             f.Cliente = f.Vendedor = f.ContaCaixa = f.Carteira = f.ContaCorrente = f.FormaPagamento = QStringLiteral("1");
         },
         TTipoRelReceber::Extrato,
         base + QStringLiteral(" AND BLOQUEADO = :BLOQUEADO  AND (VENCIMENTO>=:data1 AND VENCIMENTO<=:data2)  AND "
                               "CODIGO_CLIENTE=:CODIGO_CLIENTE  AND CODIGO_VENDEDOR=:CODIGO_VENDEDOR  AND "
                               "CONTA_CAIXA=:CONTA_CAIXA  AND CARTEIRA=:CARTEIRA  AND CONTA_CORRENTE=:CONTA_CORRENTE  "
                               "AND FORMA_PAGTO=:FORMA_PAGTO  ORDER BY   VENCIMENTO, NOME_CLIENTE ")},
        {"cleared box with a blank code",
         [](auto& f) {
             f.ChkClientes = false;
             f.Cliente = QStringLiteral("  ");
         },
         TTipoRelReceber::Extrato,
         base + QStringLiteral(" AND (VENCIMENTO>=:data1 AND VENCIMENTO<=:data2)  ORDER BY   VENCIMENTO, NOME_CLIENTE ")},
        {"open list",
         [](auto& f) {
             f.RestricaoCredito = RestricaoCreditoReceber(1);
             f.ChkClientes = false;
             f.Cliente = QStringLiteral("7");
         },
         TTipoRelReceber::Receber,
         QStringLiteral(" SELECT * FROM VIEW_FIN_CTARECEBER  WHERE   EMPRESA=:EMPRESA   AND QUITADO=:QUITADO ") + devido +
             QStringLiteral(" AND BLOQUEADO = :BLOQUEADO   AND (VENCIMENTO>=:data1 AND VENCIMENTO<=:data2)   AND "
                            "CODIGO_CLIENTE=:CODIGO_CLIENTE  ORDER BY   VENCIMENTO, NOME_CLIENTE ")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltrosRelReceber f = filtros();
        c.preparar(f);
        EXPECT_EQ(SqlRelatorioReceber(f, c.tipo), c.sql);
    }
    // Restriction 0 means no BLOQUEADO filter; restriction 1 filters on "SIM".
    EXPECT_EQ(RestricaoCreditoReceber(0), QString());
    EXPECT_EQ(RestricaoCreditoReceber(1), QStringLiteral("SIM"));

    // The rows each filter selects, against the table.
    struct Linhas
    {
        const char* nome;
        std::function<void(TFiltrosRelReceber&)> preparar;
        QString condicao;
    };
    // The default filter written directly against the table, for counting the rows the report
    // should return.
    const QString periodo = QStringLiteral("QUITADO <> 'CENCELADO' AND VENCIMENTO BETWEEN '2025-05-02' AND '2025-10-29'");
    // "not blocked" leaves only customer 7, because 8 is blocked; a non-numeric code matches
    // nothing, counted as "1 = 0"; payment dates count only settled titles, which keeps out code
    // 105, whose payment date survived its cancellation.
    const Linhas linhas[] = {
        {"all", [](auto&) {}, periodo},
        {"not blocked", [](auto& f) { f.RestricaoCredito = QStringLiteral("NAO"); }, periodo + QStringLiteral(" AND CLIENTE = 7")},
        {"customer",
         [](auto& f) {
             f.ChkClientes = false;
             f.Cliente = QStringLiteral("8");
         },
         periodo + QStringLiteral(" AND CLIENTE = 8")},
        {"not a number",
         [](auto& f) {
             f.ChkClientes = false;
             f.Cliente = QStringLiteral("12a");
         },
         QStringLiteral("1 = 0")},
        {"paid in the period",
         [](auto& f) {
             f.AgruparIndex = 2;
             f.OrdemDados = OrdemDadosReceber(2);
         },
         QStringLiteral("QUITADO = 'SIM' AND DATA_PAGTO BETWEEN '2025-05-02' AND '2025-10-29'")},
    };
    for (const Linhas& l : linhas) {
        SCOPED_TRACE(l.nome);
        TFiltrosRelReceber f = filtros();
        l.preparar(f);
        QueryModel q(dm.DBConexao);
        q.setQuery(SqlRelatorioReceber(f, TTipoRelReceber::Extrato));
        VincularRelatorioReceber(q, f, 1);
        q.refresh();
        // valor returns text, so the report's row count is turned into a string before comparing.
        EXPECT_EQ(QString::number(q.rowCount()),
                  valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE EMPRESA = 1 AND ") + l.condicao));
    }
}

TEST_F(RelatoriosReceber, StatementPdfAndSpreadsheetCarryTheRowsAndTheTotals)
{
    // The recording previewer keeps what the report showed; exactly one document is expected.
    ASSERT_TRUE(criar<TFrmRelReceb_Extrato>(filtros()));
    ASSERT_EQ(previa.shown().size(), 1);
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("extrato.pdf"));
    ExportReportPdf(previa.shown().first().document, pdf);
    // -layout keeps each title on one text line, and "-" sends the text to standard output.
    const ToolResult texto = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.ok());
    const QString t = QString::fromUtf8(texto.output);
    for (const char* s : {"Extrato de Contas a Receber", "Emissão:", "31/07/2025", "Pagina: 1", "Dt. Emissão",
                          "Duplicata", "Cliente", "Dt. Vencto", "Vlr Parcela", "Vlr. Despsa", "Vlr Recebido",
                          "Vlr Restante", "Situação"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    const QString periodo = QStringLiteral("QUITADO <> 'CENCELADO' AND VENCIMENTO BETWEEN '2025-05-02' AND '2025-10-29'");
    // One line per title, in due-date order, "PAGO" for a settled one, "RECEBER" otherwise.
    QStringList documentos;
    int pagos = 0;
    int receber = 0;
    // A title line starts with its document and ends with its status, which must be PAGO or
    // RECEBER.
    const QRegularExpression linha(QStringLiteral("(DUP-\\d+)\\s.*\\s(PAGO|RECEBER)\\s*$"));
    for (const QString& l : t.split(u'\n')) {
        const QRegularExpressionMatch m = linha.match(l);
        if (!m.hasMatch())
            continue;
        documentos.append(m.captured(1));
        (m.captured(2) == u"PAGO" ? pagos : receber) += 1;
    }
    EXPECT_EQ(QString::number(pagos), valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE QUITADO = 'SIM' AND ") + periodo));
    EXPECT_EQ(QString::number(receber), valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE QUITADO = 'NAO' AND ") + periodo));
    EXPECT_EQ(documentos, linhas(QStringLiteral("SELECT DOCUMENTO FROM FIN_CTARECEBER WHERE ") + periodo +
                                 QStringLiteral(" ORDER BY VENCIMENTO")));
    // DUP-5 is title 105, cancelled, so it must not be printed.
    EXPECT_FALSE(t.contains(QStringLiteral("DUP-5 "))) << "cancelled";
    // Each title once: a settled one what it took in, an open one what it still owes; so
    // "A Receber" is the paid plus the still owed.
    const QString aReceber = soma(QStringLiteral("IIF(QUITADO = 'SIM', VALOR_PAGO, VALOR)"), periodo);
    const QString pago = soma(QStringLiteral("VALOR_PAGO"), periodo);
    // What is still owed: the open titles' value; a settled title owes nothing.
    const QString saldo = soma(QStringLiteral("VALOR"), QStringLiteral("QUITADO = 'NAO' AND ") + periodo);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("A Receber\\s+") + QRegularExpression::escape(aReceber)).match(t).hasMatch())
        << aReceber.toStdString() << t.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Valor Pago:\\s+") + QRegularExpression::escape(pago)).match(t).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Saldo a Receber:\\s+") + QRegularExpression::escape(saldo)).match(t).hasMatch());

    const QString xlsx = pasta.filePath(QStringLiteral("extrato.xlsx"));
    ExportReportSpreadsheet(previa.shown().first().document, xlsx);
    const ToolResult csv = runTool(QStringLiteral("xlsx2csv"), {xlsx});
    ASSERT_TRUE(csv.ok());
    const QString c = QString::fromUtf8(csv.output);
    // The trailing comma keeps "DUP-1" from matching inside "DUP-10".
    for (const QString& d : documentos)
        EXPECT_TRUE(c.contains(d + u',')) << d.toStdString();
    // A total may be stored as text or as a number, so "1.234,56" is also searched for as
    // "1234.56".
    for (const QString& total : {aReceber, pago, saldo})
        EXPECT_TRUE(c.contains(total) || c.contains(QString(total).remove(u'.').replace(u',', u'.')))
            << total.toStdString() << c.toStdString();
}

TEST_F(RelatoriosReceber, OpenTitlesTotalFooterAndFailure)
{
    ASSERT_TRUE(criar<TFrmRelReceb_Receber>(filtros()));
    ASSERT_EQ(previa.shown().size(), 1);
    const QString t = previa.shown().first().text();
    // The open-titles report keeps only QUITADO = 'NAO', so its total is the open titles' value.
    const QString periodo = QStringLiteral("QUITADO = 'NAO' AND VENCIMENTO BETWEEN '2025-05-02' AND '2025-10-29'");
    EXPECT_TRUE(t.contains(QStringLiteral("Totais =>")));
    // What the open titles still owe.
    EXPECT_TRUE(t.contains(soma(QStringLiteral("VALOR"), periodo)));
    EXPECT_TRUE(t.contains(QStringLiteral("LOJA MODELO COMERCIO LTDA")));
    for (const char* s : {"Contas a Receber", "DOC", "Histórico", "Borderô", "Valor"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;

    // A statement that fails: told with the statement, nothing shown.
    previa.clear();
    // Dropping the view makes the query fail, so CreateReport returns false, shows nothing, and
    // reports one error that includes the SQL.
    executar(QStringLiteral("DROP VIEW VIEW_FIN_CTARECEBER"));
    EXPECT_FALSE(criar<TFrmRelReceb_Receber>(filtros()));
    EXPECT_TRUE(previa.shown().isEmpty());
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos().first().startsWith(QStringLiteral("Erro ao gerar relatório: ")));
    EXPECT_TRUE(textos().first().contains(QStringLiteral("\r\nSQL:  SELECT * FROM VIEW_FIN_CTARECEBER")));
}

// The dialog: the period around the clock's day, the "all" boxes, the two kinds, the right.
TEST_F(RelatoriosReceber, DialogDefaultsKindsAndTheRight)
{
    // The unique_ptr owns the dialog and deletes it when the test ends.
    std::unique_ptr<TFrmRelCtaReceber> j(qobject_cast<TFrmRelCtaReceber*>(CriarFrmRelCtaReceber(nullptr)));
    ASSERT_TRUE(j);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Relatório de Contas a Receber"));
    // The defaults are 90 days either side of 31/07/2025: 02/05/2025 and 29/10/2025.
    EXPECT_EQ(j->dtpDataIni->date(), QDate(2025, 5, 2));
    EXPECT_EQ(j->dtpDataFim->date(), QDate(2025, 10, 29));
    EXPECT_EQ(j->cbOrdem->currentText(), QStringLiteral("Vencimento"));
    EXPECT_EQ(j->cbRestricao->currentText(), QStringLiteral("Todos"));
    ASSERT_EQ(j->rgTipoRelatorio->count(), 2);
    EXPECT_EQ(j->rgTipoRelatorio->itemText(1), QStringLiteral("Contas a &Receber"));
    // The "all customers" box starts checked with the code edit disabled; clicking it enables the
    // edit.
    EXPECT_TRUE(j->chkClientes->isChecked());
    EXPECT_FALSE(j->edtCliente->isEnabled());
    j->chkClientes->click();
    EXPECT_TRUE(j->edtCliente->isEnabled());
    j->edtCliente->DefinirCodigo(QStringLiteral("7"));
    // Kind 1 is the open-titles report; with customer 7 chosen, only MARIA's titles are printed.
    j->rgTipoRelatorio->setCurrentIndex(1);
    j->btnImprimir->click();
    ASSERT_EQ(previa.shown().size(), 1);
    EXPECT_EQ(previa.shown().first().title, QStringLiteral("Contas a Receber"));
    EXPECT_FALSE(previa.shown().first().text().contains(QStringLiteral("ANTONIO")));
    EXPECT_TRUE(previa.shown().first().text().contains(QStringLiteral("MARIA DA SILVA")));

    // Without the print right nothing is built.
    previa.clear();
    tela.clear();
    TFrmRelCtaReceberLogica l;
    // With false, nothing is built and only the refusal is recorded; with true, the logic's
    // default kind produces the statement.
    EXPECT_FALSE(l.Imprimir(false));
    EXPECT_TRUE(previa.shown().isEmpty());
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Você não tem permissão para imprimir.")});
    EXPECT_TRUE(l.Imprimir(true));
    EXPECT_EQ(previa.shown().first().title, QStringLiteral("Extrato de Contas a Receber"));
}

} // namespace
