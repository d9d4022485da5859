// The DANFCe in 48 columns: the test NFC-e's lines against a golden text (read with the eye: the
// manual's divisions in order, amounts right-aligned), and the line helpers at their edges.

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "fiscal/danfe/TConteudoDANFCe.h"
#include "fiscal/danfe/TLinhasDANFCe.h"
#include "nfe/model/TNFe.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/DocumentosNFeTesteBase.h"
#include "tests/fiscal/danfe/NFCeTeste.h"

namespace
{

QString Golden(const QString& nome)
{
    // The file is read from the source tree. A missing file gives an empty text, so the comparison
    // fails instead of the test crashing.
    QFile arquivo(QStringLiteral(ZAVO_SOURCE_DIR "/tests/fiscal/danfe/golden/") + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll());
}

} // namespace

TEST(LinhasDANFCe, BreakingAndTwoColumns)
{
    // Runs of spaces collapse and lines break at words within the width. A word longer than the
    // width is cut: "abcdefghij" at 4 gives "abcd" and "efgh", and then "ij k" fits. Blank text
    // gives no lines.
    EXPECT_EQ(QuebrarTexto(QStringLiteral("  um  dois tres "), 8), (QStringList{"um dois", "tres"}));
    EXPECT_EQ(QuebrarTexto(QStringLiteral("abcdefghij k"), 4), (QStringList{"abcd", "efgh", "ij k"}));
    EXPECT_TRUE(QuebrarTexto(QStringLiteral("   "), 4).isEmpty());
    // "Total" (5) plus "1,00" (4) leaves 3 spaces at width 12. A long left text is cut to 7 so
    // that one space stays before the right text. A right text wider than the width keeps its last
    // 4 characters.
    EXPECT_EQ(LinhaDuasColunas(QStringLiteral("Total"), QStringLiteral("1,00"), 12), QStringLiteral("Total   1,00"));
    EXPECT_EQ(LinhaDuasColunas(QStringLiteral("Descrição longa"), QStringLiteral("1,00"), 12),
              QStringLiteral("Descriç 1,00"));
    EXPECT_EQ(LinhaDuasColunas(QString(), QStringLiteral("123456"), 4), QStringLiteral("3456"));
}

TEST(LinhasDANFCe, TheTestNFCeIn48ColumnsMatchesItsGoldenText)
{
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe = NFCeTeste();
    TOpcoesDANFCe opcoes;
    // The tax split and the document's protocol are set so that their lines appear in the golden
    // text.
    opcoes.ImprimirTributos = true;
    opcoes.vTribFed = Currency::fromText(u"12,34");
    opcoes.vTribEst = Currency::fromText(u"5,67");
    opcoes.FonteTributos = QStringLiteral("IBPT");
    nfe.procNFe.nProt = QStringLiteral("141260000012345");
    nfe.procNFe.dhRecbto = TDateTime::fromDateTime(QDate(2026, 1, 15), QTime(10, 30, 5));

    const QList<TLinhaDANFCe> linhas = LinhasDANFCe(TConteudoDANFCe::Montar(nfe, opcoes));
    int qrCodes = 0;
    for (const TLinhaDANFCe& linha : linhas)
    {
        // Every text line fits in 48 columns; only the QR line, which carries the data, may be
        // longer.
        EXPECT_LE(linha.Texto.size(), linha.tipo == TLinhaDANFCe::Tipo::QrCode ? 1000 : 48) << linha.Texto.toStdString();
        if (linha.tipo == TLinhaDANFCe::Tipo::QrCode)
        {
            ++qrCodes;
            EXPECT_EQ(linha.Texto, nfe.infNFeSupl.qrCode);
        }
    }
    EXPECT_EQ(qrCodes, 1);
    const QString texto = TextoLinhasDANFCe(linhas);
    // With ZAVO_GRAVAR_GOLDEN set, the current output is written to the golden file before the
    // comparison, so that run passes by construction. When it is unset, the file is only read.
    if (qEnvironmentVariableIsSet("ZAVO_GRAVAR_GOLDEN"))
    {
        QFile saida(QStringLiteral(ZAVO_SOURCE_DIR "/tests/fiscal/danfe/golden/danfce-48.txt"));
        ASSERT_TRUE(saida.open(QIODevice::WriteOnly));
        saida.write(texto.toUtf8());
    }
    EXPECT_EQ(texto, Golden(QStringLiteral("danfce-48.txt")));
}
