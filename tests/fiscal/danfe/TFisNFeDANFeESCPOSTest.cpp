// The DANFCe on a network receipt printer (SimulatedPrinter), read back with the independent
// decoder: the printed lines are the 48-column layout's, accents travel in code page 1252, the
// QR code is the stored text (native command, or a raster picture that zbarimg reads), and the
// cut follows the configured feed.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fiscal/danfe/TFisNFeDANFeESCPOS.h"
#include "fiscal/danfe/TLinhasDANFCe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "platform/devices/TFisPosPrinter.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/DocumentosNFeTesteBase.h"
#include "tests/fiscal/danfe/NFCeTeste.h"
#include "tests/support/EscPosDecoder.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/SimulatedPrinter.h"

TEST(DANFCeESCPOS, TheReceiptReadsBackAsTheLayout)
{
    TAmbienteDocumentosNFeTeste ambiente;
    QTemporaryDir pasta;
    // The printer is pointed at the simulator's port, and waitForJob gives back the bytes of one
    // print job.
    SimulatedPrinter simulada;
    TNFe nfe = NFCeTeste();
    // The accents are in code page 1252, but the snowman is not, so it exercises the replacement
    // with "?".
    nfe.Emit.xNome = QStringLiteral("PADARIA SÃO JOÃO LTDA ☃");

    // There are two passes, one with the native QR command and one with the QR as a raster
    // picture. Each pass builds, activates and deactivates its own printer and DANFCe.
    for (const bool imagem : {false, true})
    {
        SCOPED_TRACE(imagem ? "raster" : "nativo");
        TFisPosPrinter impressora;
        impressora.Config.Modelo = TFisPosPrinterModelo::ppEscPosEpson;
        impressora.Config.Porta = simulada.portText();
        impressora.Config.LinhasEntreCupons = 5;
        impressora.Ativar();
        TFisNFeDANFeESCPOS danfce;
        danfce.setPosPrinter(&impressora);
        danfce.QRCodeComoImagem = imagem;
        // The system's line at the foot, when it has one.
        danfce.setSistema(imagem ? QString() : QStringLiteral("Zavo - PDV | NFC-e"));
        danfce.ImprimirDANFE(&nfe);
        const QByteArray bytes = simulada.waitForJob();
        ASSERT_FALSE(bytes.isEmpty());

        // Code page 1252: "Ã" is 0xC3 alone, never the two UTF-8 bytes; the snowman is "?".
        EXPECT_TRUE(bytes.contains("PADARIA S\xC3O JO\xC3O LTDA ?"));
        EXPECT_FALSE(bytes.contains("\xC3\x83"));

        const EscPosDecoder decoder(bytes);
        QStringList esperadas;
        TOpcoesDANFCe opcoes;
        // The expected text is rebuilt from the same layout: text lines with the snowman turned
        // into "?", and separators as 48 dashes. Other line types, such as the QR code, add
        // nothing to it.
        for (const TLinhaDANFCe& linha : LinhasDANFCe(TConteudoDANFCe::Montar(nfe, opcoes)))
            if (linha.tipo == TLinhaDANFCe::Tipo::Texto)
                esperadas << QString(linha.Texto).replace(QChar(0x2603), QLatin1Char('?'));
            else if (linha.tipo == TLinhaDANFCe::Tipo::Separador)
                esperadas << QString(48, QLatin1Char('-'));
        if (!imagem)
            esperadas << QStringLiteral("Zavo - PDV | NFC-e");
        EXPECT_EQ(decoder.lines(), esperadas);

        const QStringList traco = decoder.trace();
        // The cut must be the last command and must come straight after "feed 5", which comes from
        // LinhasEntreCupons. ASSERT_GE(corte, 1) guarantees there is an entry before it to index.
        const qsizetype corte = traco.indexOf(QStringLiteral("cut full"));
        ASSERT_GE(corte, 1) << traco.join(u'\n').toStdString();
        EXPECT_EQ(traco[corte - 1], QStringLiteral("feed 5"));
        EXPECT_EQ(corte, traco.size() - 1);

        if (!imagem)
        {
            // The native path sends one model 2 QR command whose data is the stored text in UTF-8,
            // and no picture.
            ASSERT_EQ(decoder.qrCodes().size(), 1);
            EXPECT_EQ(decoder.qrCodes()[0].data, nfe.infNFeSupl.qrCode.toUtf8());
            EXPECT_EQ(decoder.qrCodes()[0].model, 2);
            EXPECT_TRUE(decoder.pictures().isEmpty());
        }
        else
        {
            EXPECT_TRUE(decoder.qrCodes().isEmpty());
            // The raster path saves the one picture as a file, and zbarimg must read the stored
            // text back from it.
            const QStringList figuras = decoder.savePictures(pasta.path(), QStringLiteral("qr"));
            ASSERT_EQ(figuras.size(), 1);
            const ToolResult zbar = runTool(QStringLiteral("zbarimg"),
                                            {QStringLiteral("--raw"), QStringLiteral("-q"), figuras[0]});
            ASSERT_TRUE(zbar.ok());
            EXPECT_EQ(zbar.output.trimmed(), nfe.infNFeSupl.qrCode.toUtf8());
        }
        impressora.Desativar();
    }
}

TEST(DANFCeESCPOS, WithoutPrinterOrForPdfItRaises)
{
    TAmbienteDocumentosNFeTeste ambiente;
    const TNFe nfe = NFCeTeste();
    TFisNFeDANFeESCPOS danfce;
    // With no setPosPrinter call, printing raises. PDF output raises as well for this class, and
    // TipoDANFE still reports NFC-e.
    EXPECT_THROW(danfce.ImprimirDANFE(&nfe), EFisNFeException);
    QByteArray stream;
    EXPECT_THROW(danfce.ImprimirDANFEPDF(stream, &nfe), EFisNFeException);
    EXPECT_EQ(danfce.TipoDANFE(), TFisTipoImpressao::tiNFCe);
}
