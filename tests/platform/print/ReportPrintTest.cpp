// Printing end to end: a report sent to a queue of a private CUPS server arrives at the queue's
// device (a TCP listener) as a job whose text poppler reads back.

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/money/Currency.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportOutput.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/QtPrinters.h"

namespace {

// Two rows of currency values: 1234.5 + 0.75 = 1235.25. The summary band formats this sum with
// "#,##0.00", and the test expects it to read "Total impresso: 1.235,25".
ReportDocument relatorioDeImpressao(QStandardItemModel& modelo)
{
    modelo.setColumnCount(2);
    modelo.setHorizontalHeaderLabels({QStringLiteral("DESCRICAO"), QStringLiteral("VALOR")});
    modelo.insertRows(0, 2);
    modelo.setData(modelo.index(0, 0), QStringLiteral("Linha impressa um"), Qt::EditRole);
    modelo.setData(modelo.index(0, 1), QVariant::fromValue(Currency::fromXml(u"1234.5").value()), Qt::EditRole);
    modelo.setData(modelo.index(1, 0), QStringLiteral("Linha impressa dois"), Qt::EditRole);
    modelo.setData(modelo.index(1, 1), QVariant::fromValue(Currency::fromXml(u"0.75").value()), Qt::EditRole);

    ReportDefinition d;
    d.title = QStringLiteral("Impressão de Teste");
    d.addBand(ReportBandKind::Title, 40).add(ReportText{QRectF(0, 5, 500, 25), d.title, {}});
    ReportBand& detalhe = d.addBand(ReportBandKind::Detail, 20);
    detalhe.add(ReportField{QRectF(0, 2, 300, 16), QStringLiteral("DESCRICAO"), QString(), {}, {}, {}});
    // Only VALOR has a format, so 1234.5 is expected to print as "1.234,50".
    detalhe.add(ReportField{QRectF(300, 2, 100, 16), QStringLiteral("VALOR"), QStringLiteral("#,##0.00"), {}, {}, {}});
    d.addBand(ReportBandKind::Summary, 20)
        .add(ReportAggregate{QRectF(0, 2, 400, 16), ReportAggregateFunction::Sum, QStringLiteral("VALOR"),
                             QStringLiteral("#,##0.00"), QStringLiteral("Total impresso: %1"), {}});
    return LayoutReport(d, &modelo);
}

TEST(ReportPrint, AJobOnAPrivateCupsQueueArrivesWithItsText)
{
    PrivateCups cups;
    // On failure, the message lists every printer name Qt can see, to show whether the private
    // queue was registered.
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(cups.queue()))
        << QPrinterInfo::availablePrinterNames().join(u',').toStdString();

    QStandardItemModel modelo;
    const ReportDocument documento = relatorioDeImpressao(modelo);
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPrinterName(cups.queue());
    ASSERT_TRUE(impressora.isValid());
    // HighResolution and the queue name are set before PrintReport, so the job goes to the private
    // server.
    PrintReport(documento, impressora);

    const QByteArray trabalho = cups.waitForJob();
    // An empty result means the device got nothing; the server log is printed to show why.
    ASSERT_FALSE(trabalho.isEmpty()) << cups.log().toStdString();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("trabalho.pdf"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(trabalho);
    }
    // -layout keeps the printed positions, so each label stays next to its value in the extracted
    // text.
    const ToolResult r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    // On failure, the first 200 bytes of the job are printed to show what format actually arrived.
    ASSERT_TRUE(r.ok()) << r.errors.toStdString() << trabalho.left(200).toStdString();
    const QString texto = QString::fromUtf8(r.output);
    EXPECT_TRUE(texto.contains(QStringLiteral("Impressão de Teste"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Linha impressa um")));
    EXPECT_TRUE(texto.contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total impresso: 1.235,25")));
}

} // namespace
