// The instalment book: VIEW_BOLETOS' "n/N" for titles without a sale, the window's slips of one
// invoice in order, F9 giving one slip per instalment whose PDF (pdftotext) shows each slip's
// fields, the shop as "Cedente" and the closing text, values adding up to the invoice's SUM.

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/receber/carne/TFrmCarneImprimir.h"
#include "finance/receber/carne/TFrmCarneImprimirLogica.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Format.h"
#include "platform/print/ReportOutput.h"
#include "tests/finance/receber/ContasReceberTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RecordingPreviewer.h"

namespace {

// Invoice 555 is split into 33,33 + 33,33 + 33,34 = 100 with the middle title due first; invoice
// 777 stays out of its lists. The company name and the address fill the slip's Cedente and
// Sacador.
class Carne : public ContasReceberTeste
{
protected:
    void SetUp() override
    {
        ContasReceberTeste::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET RAZAO_SOCIAL = 'LOJA MODELO COMERCIO LTDA' WHERE EMPRESA = 1"));
        empresa.DefinirEmpresaAtiva(1);
        cliente(7, QStringLiteral("MARIA DA SILVA"), QStringLiteral("123.456.789-09"));
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET END_ENDERECO = 'RUA DAS FLORES', END_NUMERO = '12',"
                                " END_BAIRRO = 'CENTRO', END_CIDADE = 'CURITIBA', END_UF = 'PR', END_CEP = '80000-000'"));
        // Invoice 555: three hand-entered instalments, the middle one due first; another invoice.
        titulo({.codigo = 10, .cliente = 7, .documento = QStringLiteral("555-1"), .valor = QStringLiteral("33,33"),
                .vencimento = QDate(2025, 8, 31), .notafiscal = QStringLiteral("555")});
        titulo({.codigo = 11, .cliente = 7, .documento = QStringLiteral("555-2"), .valor = QStringLiteral("33,33"),
                .vencimento = QDate(2025, 7, 31), .notafiscal = QStringLiteral("555")});
        titulo({.codigo = 12, .cliente = 7, .documento = QStringLiteral("555-3"), .valor = QStringLiteral("33,34"),
                .vencimento = QDate(2025, 9, 30), .notafiscal = QStringLiteral("555")});
        titulo({.codigo = 13, .cliente = 7, .documento = QStringLiteral("777-1"), .valor = QStringLiteral("10"),
                .notafiscal = QStringLiteral("777")});
    }
    // Collects the reports the window previews, so the test can read them from shown() instead of
    // a screen.
    RecordingPreviewer previa;
};

// The number counts by due date within the invoice: 555-2 (31/07) is 1/3 and 555-1 (31/08) is 2/3.
// A stored PARCELA replaces the count, while N stays the invoice's title total, which gives 5/3.
TEST_F(Carne, InstalmentNumbersOfTitlesWithoutASale)
{
    EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, PARCELA_INFO FROM VIEW_BOLETOS ORDER BY CODIGO")),
              (QStringList{QStringLiteral("555-1|2/3"), QStringLiteral("555-2|1/3"), QStringLiteral("555-3|3/3"),
                           QStringLiteral("777-1|1/1")}));
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET PARCELA = 5 WHERE CODIGO = 12"));
    EXPECT_EQ(valor(QStringLiteral("SELECT PARCELA_INFO FROM VIEW_BOLETOS WHERE CODIGO = 12")), QStringLiteral("5/3"));
}

TEST_F(Carne, WindowListsTheInvoiceAndPrintsOneSlipPerInstalment)
{
    // qobject_cast yields null if the form is of another type, which the assertion catches;
    // unique_ptr deletes the window at the end.
    std::unique_ptr<TFrmCarneImprimir> j(qobject_cast<TFrmCarneImprimir*>(CriarFrmCarneImprimir(nullptr)));
    ASSERT_TRUE(j);
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Carnês para Pagamento"));
    EXPECT_EQ(j->btnProcurar->text(), QStringLiteral("F8 - Procurar... "));
    EXPECT_EQ(j->btnGerar->text(), QStringLiteral("F9 - Gerar Carnês.."));
    EXPECT_FALSE(j->btnEmail->isVisible() || j->btnEmail->isEnabled());
    // The grid stays empty until an invoice is opened.
    EXPECT_EQ(j->GridBoletos->model()->rowCount(), 0);
    // The search gives back the invoice.
    EXPECT_EQ(TFrmCarneImprimirLogica::PesquisaBoletos(1).CampoRetorno, QStringLiteral("NOTAFISCAL"));
    // Only invoice 555's three titles are listed, with the latest due date first: 30/09, 31/08,
    // 31/07.
    j->AbrirNota(QStringLiteral("555"));
    QStringList documentos;
    for (int i = 0; i < j->GridBoletos->model()->rowCount(); ++i)
        documentos.append(j->Logica().Boletos().field(i, QStringLiteral("DOCUMENTO")).asString());
    // Issue date (the same), then due date, latest first.
    EXPECT_EQ(documentos, (QStringList{QStringLiteral("555-3"), QStringLiteral("555-1"), QStringLiteral("555-2")}));

    // The window must be shown and active so that the F9 key press reaches it.
    j->show();
    QApplication::setActiveWindow(j.get());
    j->activateWindow();
    QTest::keyClick(j.get(), Qt::Key_F9);
    QCoreApplication::processEvents();
    // Exactly one preview holds all three slips; on failure the presenter's texts explain why.
    ASSERT_EQ(previa.shown().size(), 1) << textos().join(u'|').toStdString();
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("carne.pdf"));
    ExportReportPdf(previa.shown().first().document, pdf);
    // The -layout option keeps the slip's columns together, and "-" sends the text to standard
    // output.
    const ToolResult texto = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.ok());
    const QString t = QString::fromUtf8(texto.output);
    for (const char* s : {"Parcela", "Vencimento", "(=) Valor do Documento", "(-) Abatimento", "(+) Mora / Multa",
                          "(+) Outros Acrécimos", "(=) Valor Cobrado", "Numero do Documento", "Sacador",
                          "CPF | CNPJ: 123.456.789-09", "RUA DAS FLORES, 12 - CENTRO - CURITIBA/PR - CEP: 80000-000",
                          "Local de Pagamento", "Cedente", "LOJA MODELO COMERCIO LTDA", "Data do Documento",
                          "Num. do Documento", "Espécie Doc", "Processamento", "1/3", "2/3", "3/3", "31/07/2025",
                          "31/08/2025", "30/09/2025", "555-1", "555-2", "555-3",
                          "TODAS AS INFORMAÇÕES DESTE CARNÊ SÃO DE EXCLUSIVA RESPONSABILIDADE DO CEDENTE"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // The closing text appears once on each of the three slips.
    EXPECT_EQ(t.count(QStringLiteral("TODAS AS INFORMAÇÕES")), 3);
    // The slips' values (each on the stub and on the customer's part) add up to the invoice's sum.
    Currency soma;
    // Matches money such as 1.250,40 or 33,33. Dates, the CPF and document numbers have no comma
    // before two digits, so they are not matched.
    const QRegularExpression valorDoc(QStringLiteral("\\b\\d{1,3}(?:\\.\\d{3})*,\\d{2}\\b"));
    for (auto m = valorDoc.globalMatch(t); m.hasNext();)
        soma += Currency::fromText(m.next().captured(0));
    // Each value is printed on the stub and on the customer's part, hence twice the sum: (33,33 +
    // 33,33 + 33,34) × 2 = 200.
    Query q(dm.DBConexao, QStringLiteral("SELECT SUM(VALOR) * 2 FROM FIN_CTARECEBER WHERE NOTAFISCAL = '555'"));
    q.open();
    EXPECT_EQ(soma, q.field(0).asCurrency());
}

} // namespace
