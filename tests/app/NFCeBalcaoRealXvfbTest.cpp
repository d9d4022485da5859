// The built `zavo` program issues an NFC-e at the counter, set up and driven as a shop does it,
// by keyboard under an X server (xvfb-run), with nothing of the program linked into the test:
//
// - first start on a fresh data root: the company (name, CNPJ and IE of the test certificate's
//   holder, city and state) and the administrator, then the company settings window: the test
//   PFX through the file dialog, its password, the homologation environment, the CSC and its id;
// - the data root's FisNFeServicos.ini points the services at the simulated authority, and the
//   CA file of the data root ("Certificados/AC.pem") names the tests' CA; what the test writes
//   between two starts (products, the terminal's printer) holds the values the program writes;
// - the register opened (Shift+A), two items rung up, paid in cash with change (F5, F1, F5).
//
// Then the authority's ledger holds one authorised NFC-e with the company's next number, the
// sale row is 'TRANSMITIDO' with its key and protocol, and the receipt printer's byte stream
// carries the QR code the document holds and a non-zero line of approximate taxes. With the
// authority stopped the sale ends in contingency (tpEmis 9, printed); once it is back the
// counter's list sends it (Shift+I) and the ledger authorises it, nothing duplicated. Two sales
// in contingency show on the dashboard's month card and in the cash book's printed summary.
// Pictures of every step are kept under build/test-output/nfce-balcao (toda-venda-contada).

#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TInfFile.h"
#include "core/dashboard/TdmDashboard.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionParams.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "tests/app/LojaXvfb.h"
#include "tests/app/VigiaXvfb.h"
#include "tests/app/ZavoXvfb.h"
#include "tests/support/EscPosDecoder.h"
#include "tests/support/ScriptedSefaz.h"
#include "tests/support/SimulatedPrinter.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/TabelaServicosTeste.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestPki.h"

using namespace LojaXvfb;

namespace {

const QString kPasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/nfce-balcao");
const QString kCSC = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// The shop as its owner sets it up: the first start by keyboard (company, administrator), the
// company settings window by keyboard, then the program leaves.
void PrimeiroInicio(TZavoXvfb& zavo, const QString& pfx)
{
    CadastrarEmpresa(zavo);
    if (::testing::Test::HasFatalFailure())
        return;

    // Sistema > Configurações da Empresa.
    zavo.teclas({QStringLiteral("alt+s"), QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("padroniza")));
    zavo.fotografar(QStringLiteral("2-configuracao.png"));
    // "Certificado | Email": TSL, SSL, then "..." opens the file dialog; the password after it.
    zavo.teclas({QStringLiteral("ctrl+Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                 QStringLiteral("space")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Selecione o Certificado")));
    zavo.digitar(pfx);
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("padroniza")));
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(QString::fromLatin1(TestPki::SENHA));
    zavo.fotografar(QStringLiteral("3-certificado.png"));
    // "Configurarções NFe" (the keyboard on its first group, the DANFE layout): Tab to the
    // environment, Right to Homologação (Teste).
    zavo.teclas({QStringLiteral("ctrl+Tab"), QStringLiteral("Tab"), QStringLiteral("Right"), QStringLiteral("space")});
    zavo.fotografar(QStringLiteral("4-ambiente.png"));
    // "Configurações NFC-e" (the keyboard on the last number): token id, CSC.
    zavo.teclas({QStringLiteral("ctrl+Tab"), QStringLiteral("Tab")});
    zavo.digitar(QStringLiteral("1"));
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(kCSC);
    zavo.fotografar(QStringLiteral("5-csc.png"));
    zavo.teclas({QStringLiteral("alt+g")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Dashboard")));
    SairDaJanelaPrincipal(zavo);
}

// The data root points the program at the simulated authority and trusts the tests' CA; the
// internet check of the terminal asks the authority's port.
void ApontarAutoridade(const TempDataRoot& raiz, quint16 porta)
{
    static_cast<void>(TabelaServicosTeste(raiz, porta));
    QDir().mkpath(raiz.file(QStringLiteral("Certificados")));
    QFile::remove(raiz.file(QStringLiteral("Certificados/AC.pem")));
    ASSERT_TRUE(QFile::copy(TestPki::instance().caPem(), raiz.file(QStringLiteral("Certificados/AC.pem"))));
    IniFile ini(raiz.file(QStringLiteral("config.ini")));
    ini.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetHost"), QStringLiteral("127.0.0.1"));
    ini.writeInteger(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), porta);
}

// A second start: the login, F5 for the sale screen, Shift+A opens the register the first time.
void AbrirCaixa(TZavoXvfb& zavo, bool abrirCaixa)
{
    Entrar(zavo);
    if (::testing::Test::HasFatalFailure())
        return;
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
    zavo.fotografar(QStringLiteral("6-pdv.png"));
    if (abrirCaixa)
        AbrirOCaixa(zavo);
}

// What the test waits for after the last F5 of a sale.
enum class TDepoisDoF5 {
    Concluida,     // the sale screen again
    Aviso,         // nothing: the caller waits for the message the sale shows (it may come at once)
    SemAutoridade, // contingency: a send that got no answer is told ("Erro", OK) unless the
                   // terminal's internet check found the authority down first, so the box is
                   // answered whenever it shows, until the sale screen has stayed the window for a
                   // few seconds
};

void PagarEmDinheiro(TZavoXvfb& zavo, const QString& prefixo, TDepoisDoF5 depois = TDepoisDoF5::Concluida);

// F3, 2 beers and a biscuit, F5, F1 with 20,00 in cash, F5.
void Vender(TZavoXvfb& zavo, const QString& prefixo, TDepoisDoF5 depois = TDepoisDoF5::Concluida)
{
    zavo.teclas({QStringLiteral("F3")});
    QTest::qWait(800);
    zavo.digitar(QStringLiteral("2"));
    zavo.teclas({QStringLiteral("asterisk")});
    zavo.digitar(QStringLiteral("7891000100103"));
    zavo.teclas({QStringLiteral("Return")});
    QTest::qWait(500);
    zavo.digitar(QStringLiteral("7891000200206"));
    zavo.teclas({QStringLiteral("Return")});
    QTest::qWait(500);
    zavo.fotografar(prefixo + QStringLiteral("-itens.png"));
    PagarEmDinheiro(zavo, prefixo, depois);
}

// F5, F1 with 20,00 in cash, F5: the sale on the screen paid and concluded.
void PagarEmDinheiro(TZavoXvfb& zavo, const QString& prefixo, TDepoisDoF5 depois)
{
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Fecharmento da Venda")));
    zavo.teclas({QStringLiteral("F1")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Recebimento")));
    zavo.digitar(QStringLiteral("20"));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Fecharmento da Venda")));
    zavo.fotografar(prefixo + QStringLiteral("-pagamento.png"));
    zavo.teclas({QStringLiteral("F5")});
    if (depois == TDepoisDoF5::Aviso)
        return;
    if (depois == TDepoisDoF5::SemAutoridade) {
        QElapsedTimer limite;
        limite.start();
        QElapsedTimer calmo;
        calmo.start();
        while (limite.elapsed() < 120000) {
            const QString atual = zavo.janelaAtual();
            if (atual == u"Erro") {
                zavo.fotografar(prefixo + QStringLiteral("-aviso.png"));
                zavo.teclas({QStringLiteral("Return")});
                calmo.restart();
            } else if (!atual.contains(QStringLiteral("NFC-e"))) {
                calmo.restart();
            } else if (calmo.elapsed() > 4000) {
                break;
            }
            QTest::qWait(200);
        }
    }
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
    zavo.fotografar(prefixo + QStringLiteral("-concluida.png"));
}

// On the sale screen `tela`, Shift+A closes the register: "Carregar Dados" (Space, its message
// closed), the cash `contado` typed and photographed as `foto`, Tab past the two notes, "Fechar
// Caixa", Yes, the success closed: the sale screen again.
void FecharOCaixa(TZavoXvfb& zavo, const QString& tela, const QString& contado, const QString& foto)
{
    zavo.teclas({QStringLiteral("shift+a")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Fechamento de Caixa")));
    const QString fechamento = zavo.janelaAtual();
    zavo.teclas({QStringLiteral("space")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Informação")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(fechamento));
    zavo.digitar(contado);
    zavo.teclas({QStringLiteral("Tab")});
    zavo.fotografar(foto);
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Confirma")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Sucesso")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(tela));
}

// Esc leaves the sale screen, Alt+F4 and Yes the program.
void Sair(TZavoXvfb& zavo)
{
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Dashboard")));
    SairDaJanelaPrincipal(zavo);
}

// The QR code and the tax line of a DANFCe printed on the receipt printer.
void ConferirDANFCe(const QByteArray& impressao, const QString& qrDoDocumento, const QString& nome)
{
    ASSERT_FALSE(impressao.isEmpty()) << "nothing printed";
    const EscPosDecoder recibo(impressao);
    QFile arquivo(kPasta + QLatin1Char('/') + nome);
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write(recibo.lines().join(u'\n').toUtf8());
    ASSERT_EQ(recibo.qrCodes().size(), 1);
    EXPECT_EQ(QString::fromUtf8(recibo.qrCodes().first().data).toStdString(), qrDoDocumento.toStdString());
    // The tax text runs over several printed lines, up to its source.
    const QString texto = recibo.lines().join(u' ');
    const qsizetype inicio = texto.indexOf(QStringLiteral("Tributos Totais"));
    ASSERT_GE(inicio, 0) << recibo.lines().join(u'\n').toStdString();
    const QString tributos = texto.mid(inicio, texto.indexOf(QStringLiteral("Fonte"), inicio) - inicio);
    const QRegularExpression valor(QStringLiteral("R\\$ *([0-9.]+,[0-9]{2})"));
    QStringList valores;
    for (auto m = valor.globalMatch(tributos); m.hasNext();)
        valores << m.next().captured(1);
    ASSERT_FALSE(valores.isEmpty()) << tributos.toStdString();
    EXPECT_FALSE(valores.filter(QRegularExpression(QStringLiteral("[1-9]"))).isEmpty()) << tributos.toStdString();
}

QString qrCodeDe(const QString& xml)
{
    const qsizetype inicio = xml.indexOf(QStringLiteral("<qrCode>"));
    const qsizetype fim = xml.indexOf(QStringLiteral("</qrCode>"));
    if (inicio < 0 || fim < 0)
        return {};
    QString qr = xml.mid(inicio + 8, fim - inicio - 8);
    qr.remove(QStringLiteral("<![CDATA[")).remove(QStringLiteral("]]>"));
    return qr.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

struct Loja
{
    TempDataRoot raiz;
    ScriptedSefaz sefaz;
    TAutoridadeSimulada autoridade{sefaz};
    SimulatedPrinter impressora;
};

void MontarLoja(Loja& loja, TZavoXvfb& zavo)
{
    // The shop's CSC is the one the authority gave it (the owner types it into the settings).
    loja.autoridade.registrarCsc(QStringLiteral("11222333000181"), 1, kCSC);
    ApontarAutoridade(loja.raiz, loja.sefaz.port());
    PrimeiroInicio(zavo, TestPki::instance().pfx(TestPki::Titular::ECnpj));
    if (::testing::Test::HasFatalFailure())
        return;
    // The internet check's settings go into the config.ini the first start wrote.
    ApontarAutoridade(loja.raiz, loja.sefaz.port());
    BancoDaLoja banco;
    // What the keyboard set.
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT CNPJ, INSC_ESTADUAL, END_UF, NFE_AMBIENTE, NFCE_IDCSC, "
                                          "IIF(NFE_CERTIFICADO_LOCAL = '%1', 'PFX', NFE_CERTIFICADO_LOCAL), "
                                          "IIF(NFCE_CSC = '%2', 'CSC EM CLARO', 'CSC CIFRADO') FROM CONFIG_EMPRESAS")
                                  .arg(TestPki::instance().pfx(TestPki::Titular::ECnpj), kCSC)),
              QStringLiteral("11.222.333/0001-81|110042490114|SP|1|1|PFX|CSC CIFRADO"));
    CadastrarProdutos(banco, loja.impressora.portText());
}

// The shop set up by a first start of its own, whose pictures go to `pasta`.
void MontarLojaEm(Loja& loja, const QString& pasta)
{
    TZavoXvfb zavo(loja.raiz.path(), pasta);
    MontarLoja(loja, zavo);
}

// The shop set up by a first start that then leaves (MontarLoja), and the program started again
// on the sale screen with the register open; pictures go to `pasta`.
void AbrirLoja(Loja& loja, const QString& pasta, std::unique_ptr<TZavoXvfb>& programa)
{
    MontarLojaEm(loja, pasta);
    if (::testing::Test::HasFatalFailure())
        return;
    programa = std::make_unique<TZavoXvfb>(loja.raiz.path(), pasta);
    AbrirCaixa(*programa, true);
}

} // namespace

TEST(NFCeBalcaoReal, TheBuiltProgramIssuesAnNFCeAtTheCounter)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("NFCeBalcaoReal", std::chrono::minutes(10));
    Loja loja;
    std::unique_ptr<TZavoXvfb> programa;
    AbrirLoja(loja, kPasta, programa);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    TZavoXvfb& zavo = *programa;
    Vender(zavo, QStringLiteral("7-venda"));
    const QByteArray impressao = loja.impressora.waitForJob(60000);
    Sair(zavo);
    // The program holds its embedded database while it runs: nothing is read before it ended.
    ASSERT_FALSE(zavo.rodando()) << zavo.erros().toStdString();

    // One authorised NFC-e, the company's first number.
    const QList<TAutoridadeSimulada::TDocumento> documentos = loja.autoridade.documentos();
    ASSERT_EQ(documentos.size(), 1);
    const TAutoridadeSimulada::TDocumento& nfce = documentos.first();
    EXPECT_EQ(nfce.modelo, 65);
    EXPECT_EQ(nfce.numero, 1);
    EXPECT_EQ(nfce.cStat, 100);
    EXPECT_EQ(nfce.cnpj, QStringLiteral("11222333000181"));
    BancoDaLoja banco;
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT STATUS, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL, NFE_CHAVEACESSO, "
                                          "NFE_PROTOCOLOUSO, TOTAL_NF, VALORDINHEIRO, TROCO FROM VENDAS")),
              QStringLiteral("TRANSMITIDO|SIM|1|%1|%2|15,47|15,47|4,53").arg(nfce.chave, nfce.nProt));
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT NFCE_SEQUENCIA FROM CONFIG_EMPRESAS")), QStringLiteral("1"));
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT COUNT(*) FROM NFCE_NUMEROS_ABANDONADOS")), QStringLiteral("0"));
    ConferirDANFCe(impressao, qrCodeDe(nfce.xml), QStringLiteral("danfce-autorizada.txt"));
}

TEST(NFCeBalcaoReal, WithTheAuthorityStoppedTheSaleEndsInContingencyAndTheListSendsItLater)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("NFCeBalcaoReal", std::chrono::minutes(10));
    Loja loja;
    const QString pasta = kPasta + QStringLiteral("/contingencia");
    std::unique_ptr<TZavoXvfb> programa;
    AbrirLoja(loja, pasta, programa);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    TZavoXvfb& zavo = *programa;
    // The authority's servers refuse every connection.
    loja.autoridade.queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
    Vender(zavo, QStringLiteral("8-contingencia"), TDepoisDoF5::Aviso);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The send without an answer is told to the cashier ("Falha ao processar NFC-e: Erro na
    // transmissão..."); after the OK the sale goes on in contingency.
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Erro")));
    zavo.fotografar(QStringLiteral("8-contingencia-aviso.png"));
    zavo.teclas({QStringLiteral("Return")});
    const QByteArray impressao = loja.impressora.waitForJob(60000);
    EXPECT_TRUE(loja.autoridade.documentos().isEmpty());

    // Back again: Shift+I, the list of the register's sales; the sale is the current row and
    // "Reenviar" sends it.
    loja.autoridade.restabelecer();
    zavo.teclas({QStringLiteral("shift+i")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Vendas Emitidas")));
    zavo.fotografar(QStringLiteral("9-lista.png"));
    // Tab leaves the grid for the first button, "Reenviar NFCe".
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("space")});
    QTest::qWait(3000);
    zavo.fotografar(QStringLiteral("10-reenviada.png"));
    zavo.teclas({QStringLiteral("Return")});
    QTest::qWait(500);
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
    Sair(zavo);
    // The program holds its embedded database while it runs: nothing is read before it ended.
    ASSERT_FALSE(zavo.rodando()) << zavo.erros().toStdString();

    const QList<TAutoridadeSimulada::TDocumento> documentos = loja.autoridade.documentos();
    ASSERT_EQ(documentos.size(), 1);
    const TAutoridadeSimulada::TDocumento& nfce = documentos.first();
    EXPECT_EQ(nfce.numero, 1);
    EXPECT_EQ(nfce.cStat, 150);
    EXPECT_EQ(nfce.chave.mid(34, 1), QStringLiteral("9"));
    BancoDaLoja banco;
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT STATUS, NFE_TRANSMITIDO, NUMERO_NOTAFISCAL, NFE_CHAVEACESSO FROM VENDAS")),
              QStringLiteral("TRANSMITIDO|SIM|1|%1").arg(nfce.chave));
    // The contingency receipt printed at the sale carries the same QR code.
    ConferirDANFCe(impressao, qrCodeDe(nfce.xml), QStringLiteral("danfce-contingencia.txt"));
}

// A sale the authority denies stays open at the counter; F6 gives it up. The program asks the
// authority, keeps the sale as denied (its stock back, its number not left for voiding) and the
// office's "Manutenção NFC-e" (F7 on the main window) shows it under "Denegado". Pictures under
// build/test-output/nfce-balcao/denegada.
TEST(DocumentoNuncaPerdidoXvfb, ADeniedSaleCancelledWithF6IsShownUnderDenegado)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("DocumentoNuncaPerdidoXvfb", std::chrono::minutes(10));
    Loja loja;
    const QString pasta = kPasta + QStringLiteral("/denegada");
    std::unique_ptr<TZavoXvfb> programa;
    AbrirLoja(loja, pasta, programa);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    TZavoXvfb& zavo = *programa;
    loja.autoridade.roteirizarProximos(110, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente"));
    Vender(zavo, QStringLiteral("11-denegada"), TDepoisDoF5::Aviso);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // "Falha ao processar NFC-e: A SEFAZ denegou o uso da NFC-e ... \"F5 - Concluir Venda\" a encerra
    // como denegada", told once: the sale stays open on the screen.
    for (const char* titulo : {"Erro"}) {
        ASSERT_TRUE(zavo.esperarJanelaExata(QString::fromUtf8(titulo)));
        zavo.teclas({QStringLiteral("Return")});
    }
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("NFC-e")));
    zavo.fotografar(QStringLiteral("12-venda-aberta.png"));
    // F6 and Yes: the authority is asked; the denial is told.
    zavo.teclas({QStringLiteral("F6")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Confirma")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Informação")));
    zavo.fotografar(QStringLiteral("13-denegada-aviso.png"));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("NFC-e")));
    zavo.fotografar(QStringLiteral("14-caixa-livre.png"));
    // Esc leaves the sale screen (no sale open: nothing asked); F7 opens the office's list, Tab
    // reaches its tabs and Right walks to "Denegado".
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Dashboard")));
    zavo.teclas({QStringLiteral("F7")});
    QTest::qWait(2000);
    zavo.fotografar(QStringLiteral("15-manutencao.png"));
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
                 QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right")});
    QTest::qWait(1000);
    zavo.fotografar(QStringLiteral("16-denegado.png"));
    zavo.teclas({QStringLiteral("alt+F4")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Confirma")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.terminar());
    ASSERT_FALSE(zavo.rodando()) << zavo.erros().toStdString();

    const QList<TAutoridadeSimulada::TDocumento> documentos = loja.autoridade.documentos();
    ASSERT_EQ(documentos.size(), 1);
    EXPECT_EQ(documentos.first().cStat, 110);
    BancoDaLoja banco;
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT STATUS, OPERACAO, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, NFE_CHAVEACESSO, "
                                          "IIF(VALORRECEBIDO = 0, 'SEM PAGAMENTO', 'PAGA') FROM VENDAS"))
                  .toStdString(),
              QStringLiteral("DENEGADO|SAIDA|1|110|%1|SEM PAGAMENTO").arg(documentos.first().chave).toStdString());
    // The goods are back on the shelf; the denied number is not waiting to be voided.
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT CAST(SUM(ESTOQUESALDO) AS INTEGER) FROM CAD_PRODUTOS")),
              QStringLiteral("100"));
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT COUNT(*) FROM NFCE_NUMEROS_ABANDONADOS")), QStringLiteral("0"));
}

// Two sales with the authority stopped (both in contingency, 15,47 each): the dashboard's month
// card and the cash book's printed summary show their total, 30,94. The summary is also printed
// on the receipt printer, whose stream the test reads; the pictures show both windows.
TEST(TodaVendaContadaXvfb, ContingencySalesShowOnTheDashboardAndInTheCashBook)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("TodaVendaContadaXvfb", std::chrono::minutes(10));
    Loja loja;
    const QString pasta = QStringLiteral(ZAVO_BINARY_DIR "/test-output/toda-venda-contada");
    std::unique_ptr<TZavoXvfb> programa;
    AbrirLoja(loja, pasta, programa);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    TZavoXvfb& zavo = *programa;
    loja.autoridade.queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
    for (const QString& venda : {QStringLiteral("1-venda"), QStringLiteral("2-venda")}) {
        Vender(zavo, venda, TDepoisDoF5::SemAutoridade);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_FALSE(loja.impressora.waitForJob(60000).isEmpty());
    }
    EXPECT_TRUE(loja.autoridade.documentos().isEmpty());

    // Back at the main window: F11 opens the cash book on the register; Tab to "Imprimir".
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Dashboard")));
    zavo.teclas({QStringLiteral("F11")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("ERP - Caixa")));
    zavo.fotografar(QStringLiteral("3-livro-caixa.png"));
    // From the window: the company, the register, "Fecha Caixa", the toggle, "Sangria",
    // "Suprimento", the movements' grid, then "Imprimir".
    for (int i = 0; i < 7; ++i)
        zavo.teclas({QStringLiteral("Tab")});
    zavo.fotografar(QStringLiteral("4-foco-imprimir.png"));
    zavo.teclas({QStringLiteral("space")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Imprimir")));
    zavo.fotografar(QStringLiteral("5-resumo-livro-caixa.png"));
    zavo.teclas({QStringLiteral("ctrl+p")});
    // The contingency receipts' second copies may still be queued before it.
    QStringList linhas;
    for (int trabalho = 0; trabalho < 8 && linhas.filter(QStringLiteral("RESUMO FINANCEIRO")).isEmpty(); ++trabalho) {
        const QByteArray impresso = loja.impressora.waitForJob(60000);
        ASSERT_FALSE(impresso.isEmpty()) << "the summary was not printed";
        linhas = EscPosDecoder(impresso).lines();
    }
    QFile arquivo(pasta + QStringLiteral("/resumo-livro-caixa.txt"));
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write(linhas.join(u'\n').toUtf8());
    QStringList liquida = linhas.filter(QStringLiteral("=Venda Liquida"));
    ASSERT_EQ(liquida.size(), 1) << linhas.join(u'\n').toStdString();
    EXPECT_EQ(liquida.first().simplified(), QStringLiteral("=Venda Liquida 30,94"));
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("ERP - Caixa")));

    // The dashboard's tab again (its figures are read when it becomes the tab shown).
    zavo.teclas({QStringLiteral("ctrl+shift+Tab")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Dashboard")));
    zavo.fotografar(QStringLiteral("6-dashboard.png"));
    SairDaJanelaPrincipal(zavo);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_FALSE(zavo.rodando()) << zavo.erros().toStdString();

    // What the card and the summary read: the two sales in contingency, in force.
    BancoDaLoja banco;
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT LIST(STATUS || '/' || NFE_TRANSMITIDO) FROM VENDAS")),
              QStringLiteral("CONTIGENCIA/OFFLINE,CONTIGENCIA/OFFLINE"));
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT SUM(TOTAL_NF) FROM VIEW_VENDAS_VIGENTES")), QStringLiteral("30,94"));
    // The month card's own query, bound as the dashboard binds it (6-dashboard.png shows it).
    TdmDashboard painel(banco.conexao());
    const QDate hoje = QDate::currentDate();
    painel.QryVendaDash.param(QStringLiteral("EMPRESA")).setInteger(1);
    painel.QryVendaDash.param(QStringLiteral("DATAINICIO")).setDate(TDateTime::fromDate(QDate(hoje.year(), hoje.month(), 1)));
    painel.QryVendaDash.param(QStringLiteral("DATAFIM"))
        .setDate(TDateTime::fromDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth())));
    painel.QryVendaDash.open();
    EXPECT_EQ(painel.QryVendaDash.field(QStringLiteral("TTOTAL")).asCurrency(), Currency::fromText(QStringLiteral("30,94")));
    painel.QryVendaDash.close();
}

namespace {

// The window of that title on screen: its rectangle in screen pixels (empty when there is none).
QRect retanguloDaJanela(const QString& titulo)
{
    QProcess busca;
    busca.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), titulo});
    if (!busca.waitForFinished(10000))
        return {};
    const QByteArray id = busca.readAllStandardOutput().split('\n').value(0).trimmed();
    if (id.isEmpty())
        return {};
    QProcess geometria;
    geometria.start(QStringLiteral("xdotool"),
                    {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::fromLatin1(id)});
    if (!geometria.waitForFinished(10000))
        return {};
    QHash<QString, int> v;
    for (const QString& linha : QString::fromLatin1(geometria.readAllStandardOutput()).split(u'\n'))
        if (linha.contains(u'='))
            v.insert(linha.section(u'=', 0, 0), linha.section(u'=', 1).toInt());
    return QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
                 v.value(QStringLiteral("HEIGHT")));
}

// The number of colours in the rectangle (a window X shows unpainted is one colour).
int coresNaArea(const QImage& imagem, const QRect& area)
{
    QSet<QRgb> cores;
    const QRect r = area.intersected(imagem.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            cores.insert(imagem.pixel(x, y));
    return static_cast<int>(cores.size());
}

// The share of the rectangle's pixels that differ between the two pictures.
double parteDiferente(const QImage& antes, const QImage& depois, const QRect& area)
{
    qint64 diferentes = 0;
    const QRect r = area.intersected(antes.rect()).intersected(depois.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            diferentes += antes.pixel(x, y) != depois.pixel(x, y);
    return r.isEmpty() ? 0 : double(diferentes) / (double(r.width()) * r.height());
}

// The lines of the system log under Logs/ with that action.
QStringList linhasDoLog(const TempDataRoot& raiz, const QString& acao)
{
    QStringList linhas;
    QDirIterator arquivos(raiz.file(QStringLiteral("Logs")), {QStringLiteral("sistema_*.log")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (arquivos.hasNext()) {
        QFile f(arquivos.next());
        if (f.open(QIODevice::ReadOnly))
            for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n'))
                if (l.contains(acao))
                    linhas << l;
    }
    return linhas;
}

// Shift+I on the sale screen: the warnings told before the list (a number left to void, the
// documents still off-line) are each pictured and closed with Enter.
void AbrirListaDeVendas(TZavoXvfb& zavo, const QString& prefixoFoto)
{
    zavo.teclas({QStringLiteral("shift+i")});
    for (int i = 0; i < 3 && !zavo.janelaAtual().contains(QStringLiteral("Vendas Emitidas")); ++i) {
        QTest::qWait(1500);
        if (!zavo.janelaAtual().contains(QStringLiteral("Vendas Emitidas"))) {
            zavo.fotografar(QStringLiteral("%1-%2.png").arg(prefixoFoto).arg(i));
            zavo.teclas({QStringLiteral("Return")});
        }
    }
}

// The program's windows on screen besides the one named.
QStringList alemDe(TZavoXvfb& zavo, const QString& janela)
{
    QStringList outras = zavo.janelasVisiveis();
    outras.removeAll(janela);
    outras.removeAll(QString());
    return outras;
}

} // namespace

// A shop's first day on a terminal started without a window manager, keyboard only, on the built
// program, as the README tells it: F4 "Cancelar" on the NCM register's edit page asks once and is
// done (no "Imprimir" after it); a debit card's payment form made with one term; a sale left at
// the payment screen and cancelled leaves its number, whose warning opens with Shift+I's list, and
// the list stands in front of the full-screen sale screen (the pixels of its rectangle change);
// 0,350 kg of a product sold by weight, typed before its code, paid by debit card and authorised;
// with the authority's servers refusing connections a sale ends in contingency, and resending it
// from the list writes one line to the log under Logs/ naming the authority's host and the cause.
TEST(PrimeiroDiaDaLojaXvfb, AFirstDayByKeyboardWithoutAWindowManager)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("PrimeiroDiaDaLojaXvfb", std::chrono::minutes(12));
    Loja loja;
    const QString pasta = kPasta + QStringLiteral("/primeiro-dia");
    MontarLojaEm(loja, pasta);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // A cheese sold by weight, as the product register writes it ("Balança" ticked).
    {
        BancoDaLoja banco;
        banco.executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, CODIGO_BARRA, DESCRICAO, "
                                      "UNIDADE, PRC_VENDA, ESTOQUESALDO, ID_NCM, ATIVO, BALANCA, CFOP_DENTRO_ESTADO, "
                                      "ID_CST_ORIGEM, ID_CSOSN_ICMS, ID_CST_ICMS, ID_CST_PIS, ID_CST_COFINS) VALUES "
                                      "(3, 1, 'QJ', '2000001000000', 'QUEIJO MINAS KG', 'KG', 40, 10, '22030000', "
                                      "'SIM', 'SIM', 5102, 0, 102, 0, 49, 49)"));
        banco.executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID_PRODUTO, COD_BARRAS) VALUES (3, "
                                      "'2000001000000')"));
    }
    TZavoXvfb zavo(loja.raiz.path(), pasta);
    Entrar(zavo);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString principal = zavo.janelaAtual();

    // Estoque > NCM | CST, F2, a code and a name, Tab on to the "Status" group, F4: one question.
    zavo.teclas({QStringLiteral("alt+e"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                 QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro NCM")));
    const QString ncm = zavo.janelaAtual();
    zavo.teclas({QStringLiteral("F2")});
    zavo.digitar(QStringLiteral("22021000"));
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(QStringLiteral("AGUA"));
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("F4")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Confirmação")));
    zavo.fotografar(QStringLiteral("1-ncm-cancelar.png"));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(ncm));
    QTest::qWait(1000);
    EXPECT_EQ(alemDe(zavo, ncm), QStringList()) << "after F4 \"Cancelar\"";
    zavo.fotografar(QStringLiteral("2-ncm-pesquisa.png"));
    // F4 on the search page prints: its message, once.
    zavo.teclas({QStringLiteral("F4")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Aviso")));
    EXPECT_EQ(alemDe(zavo, ncm), QStringList{QStringLiteral("Aviso")});
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(ncm));
    QTest::qWait(1000);
    EXPECT_EQ(alemDe(zavo, ncm), QStringList()) << "after F4 \"Imprimir\"";
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(principal));

    // Cadastros > Outros > Formas de Pagamento: a debit card's form with one term ("Prazos": Insert,
    // 1 day, Enter), which the card payment below needs.
    zavo.teclas({QStringLiteral("alt+c"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro Forma de Pagamento")));
    const QString formas = zavo.janelaAtual();
    zavo.teclas({QStringLiteral("F2")});
    zavo.digitar(QStringLiteral("cartao debito"));
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("alt+Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Insert")});
    zavo.digitar(QStringLiteral("1"));
    zavo.teclas({QStringLiteral("Return")});
    zavo.fotografar(QStringLiteral("3-forma-de-pagamento.png"));
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Sucesso")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(formas));
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(principal));

    // The sale screen; the register opened; a sale taken to the payment screen (its number
    // taken), left with Esc and cancelled with F6.
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
    AbrirOCaixa(zavo);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    zavo.teclas({QStringLiteral("F3")});
    QTest::qWait(800);
    zavo.digitar(QStringLiteral("7891000200206"));
    zavo.teclas({QStringLiteral("Return")});
    QTest::qWait(500);
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Fecharmento da Venda")));
    // "Deseja Cancelar o pagamento?" Yes.
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Confirma")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
    zavo.teclas({QStringLiteral("F6")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Confirma")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
    QTest::qWait(1000);
    const QString telaDeVenda = zavo.janelaAtual();
    zavo.fotografar(QStringLiteral("3-tela-de-venda.png"));
    const QImage antes(pasta + QStringLiteral("/3-tela-de-venda.png"));

    // Shift+I: the number left to void is told first, then the list is in front.
    AbrirListaDeVendas(zavo, QStringLiteral("4-aviso"));
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Vendas Emitidas")));
    QTest::qWait(1000);
    zavo.fotografar(QStringLiteral("5-lista.png"));
    const QImage depois(pasta + QStringLiteral("/5-lista.png"));
    const QRect lista = retanguloDaJanela(QStringLiteral("Vendas Emitidas"));
    ASSERT_FALSE(lista.isEmpty());
    // Behind the sale screen the list would change none of these pixels; in front its grid, texts
    // and buttons change a tenth of them (the rest is white on white).
    EXPECT_GT(parteDiferente(antes, depois, lista), 0.03) << "the list is not in front of the sale screen";
    EXPECT_GT(coresNaArea(depois, lista), 16) << "the list is not painted";
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(telaDeVenda));

    // 0,350 kg of cheese typed before its code (no weight asked), paid with the debit card:
    // F2, the amount, "Gerar Parcelas": the form, brand, NSU, F3 and F5; F5 concludes.
    zavo.teclas({QStringLiteral("F3")});
    QTest::qWait(800);
    zavo.digitar(QStringLiteral("0,350"));
    zavo.teclas({QStringLiteral("asterisk")});
    zavo.digitar(QStringLiteral("2000001000000"));
    zavo.teclas({QStringLiteral("Return")});
    QTest::qWait(500);
    EXPECT_EQ(alemDe(zavo, telaDeVenda), QStringList()) << "a weight was asked";
    zavo.fotografar(QStringLiteral("8-pesado.png"));
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Fecharmento da Venda")));
    zavo.teclas({QStringLiteral("F2")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Recebimento")));
    zavo.digitar(QStringLiteral("14,00"));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Gerar Parcelas")));
    zavo.teclas({QStringLiteral("alt+Down"), QStringLiteral("Down"), QStringLiteral("Return"), QStringLiteral("Tab"), QStringLiteral("Tab")});
    zavo.digitar(QStringLiteral("123456"));
    zavo.teclas({QStringLiteral("F3")});
    QTest::qWait(800);
    zavo.fotografar(QStringLiteral("9-cartao.png"));
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Fecharmento da Venda")));
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanelaExata(telaDeVenda));
    EXPECT_FALSE(loja.impressora.waitForJob(60000).isEmpty()) << "the DANFCe of the card sale";
    zavo.fotografar(QStringLiteral("10-cartao-concluida.png"));

    // The authority refuses every connection: the sale ends in contingency.
    loja.autoridade.queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
    Vender(zavo, QStringLiteral("6-contingencia"), TDepoisDoF5::Aviso);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Erro")));
    zavo.teclas({QStringLiteral("Return")});
    (void)loja.impressora.waitForJob(60000);
    ASSERT_TRUE(zavo.esperarJanelaExata(telaDeVenda));

    // Still refused: "Reenviar NFCe" of the list, one more line in the log.
    const QStringList antesDoReenvio = linhasDoLog(loja.raiz, QStringLiteral("FALHA_COMUNICACAO_SEFAZ"));
    AbrirListaDeVendas(zavo, QStringLiteral("7-aviso"));
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Vendas Emitidas")));
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("space")});
    QTest::qWait(3000);
    zavo.fotografar(QStringLiteral("7-reenvio-recusado.png"));
    const QStringList depoisDoReenvio = linhasDoLog(loja.raiz, QStringLiteral("FALHA_COMUNICACAO_SEFAZ"));
    ASSERT_EQ(depoisDoReenvio.size(), antesDoReenvio.size() + 1) << depoisDoReenvio.join(u'\n').toStdString();
    const QString linha = depoisDoReenvio.last();
    QFile registro(pasta + QStringLiteral("/8-linha-do-log.txt"));
    if (registro.open(QIODevice::WriteOnly))
        registro.write(linha.toUtf8());
    EXPECT_TRUE(linha.contains(QStringLiteral("Host: 127.0.0.1"))) << linha.toStdString();
    // An off-line document is resent only once the authority says it holds no on-line copy of its
    // number: the question is the request that fails.
    EXPECT_TRUE(linha.contains(QStringLiteral("Form:NFeConsultaProtocolo4"))) << linha.toStdString();
    EXPECT_TRUE(linha.contains(QStringLiteral("Causa: "))) << linha.toStdString();
    EXPECT_FALSE(linha.section(QStringLiteral("Causa: "), 1).trimmed().isEmpty()) << linha.toStdString();
    zavo.teclas({QStringLiteral("Return")});
    QTest::qWait(500);
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(telaDeVenda));
    Sair(zavo);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // The card sale: authorised, paid by debit card in one instalment, 0,35 kg of cheese.
    BancoDaLoja banco;
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT V.STATUS, V.TOTAL_NF, V.VALORCARTAODEBITO, I.QUANTIDADE, I.BALANCA "
                                          "FROM VENDAS V JOIN VENDAS_ITENS I ON I.CODIGO = V.CODIGO "
                                          "WHERE I.ID_PRODUTO = 3")),
              QStringLiteral("TRANSMITIDO|14|14|0,35|SIM"));
}

namespace {

// Estoque > NCM | CST: F2, the code, Tab, the name, F5 and the success message closed.
void CadastrarNCM(TZavoXvfb& zavo, const QString& codigo, const QString& nome)
{
    const QString ncm = zavo.janelaAtual();
    zavo.teclas({QStringLiteral("F2")});
    zavo.digitar(codigo);
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(nome);
    GravarCadastro(zavo, ncm);
}

// Ctrl+E's register, F2: the description, the barcode, the sale price; on "Tributação" the NCM,
// CSOSN 102 and PIS and COFINS 49 (a drop-down list takes the code typed on it); F5.
void CadastrarProduto(TZavoXvfb& zavo, const QString& descricao, const QString& barras, const QString& preco,
                      const QString& ncm, const QString& foto)
{
    const QString produtos = zavo.janelaAtual();
    const auto tabs = [&zavo](int n) {
        for (int i = 0; i < n; ++i)
            zavo.teclas({QStringLiteral("Tab")});
    };
    zavo.teclas({QStringLiteral("F2")});
    zavo.digitar(descricao);
    // UND, "Código Próprio", Grupo and its button, Sub-Grupo and its button, the barcode.
    tabs(7);
    zavo.digitar(barras);
    // The photo's two buttons, the purchase price, cost and margin fields, the sale price.
    tabs(7);
    zavo.digitar(preco);
    // Minimum and maximum stock, "Local Estoque", "Ativo", "Balança", the page's tab, the NCM.
    tabs(7);
    zavo.digitar(ncm);
    // CEST, the two CFOPs, origin, CST ICMS, CSOSN.
    tabs(6);
    zavo.digitar(QStringLiteral("102"));
    tabs(2);
    zavo.digitar(QStringLiteral("49"));
    tabs(1);
    zavo.digitar(QStringLiteral("49"));
    zavo.fotografar(foto);
    GravarCadastro(zavo, produtos);
}

// Sistema > Configurações da Empresa, page "Configurações NFC-e": Tab past the four numbers and the
// list of terminals to the terminal's page tab "NFC-e"; Tab into "QRCode - Versão", Right and
// Space choose "2.00"; Shift+Tab back to the page tab, Right turns to "Impresora"; the model and
// the port typed into their lists; Alt+G saves.
void ConfigurarImpressora(TZavoXvfb& zavo, const QString& porta)
{
    const QString principal = zavo.janelaAtual();
    zavo.teclas({QStringLiteral("alt+s"), QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("padroniza")));
    zavo.teclas({QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab"), QStringLiteral("ctrl+Tab")});
    for (int i = 0; i < 7; ++i)
        zavo.teclas({QStringLiteral("Tab")});
    zavo.teclas({QStringLiteral("Right"), QStringLiteral("space")});
    zavo.fotografar(QStringLiteral("0-qrcode.png"));
    zavo.teclas({QStringLiteral("shift+Tab"), QStringLiteral("Right"), QStringLiteral("Tab")});
    zavo.digitar(QStringLiteral("ppEscPosEpson"));
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(porta);
    zavo.teclas({QStringLiteral("Tab")});
    zavo.fotografar(QStringLiteral("0-impressora.png"));
    zavo.teclas({QStringLiteral("alt+g")});
    ASSERT_TRUE(zavo.esperarJanelaExata(principal));
}

} // namespace

// A new shop's first day as the README leads its owner and its cashier, on the built program
// without a window manager, keyboard only, the mouse pointer in a corner: the first start with the
// company's settings (certificate, homologation, CSC); the terminal's receipt printer and QR-code
// version in the same settings window on the next start; the NCM and the products in their registers;
// the first customer, the cash payment form; the safe opened with 500,00; a sales order; the
// register opened with 200,00 from the safe; a sale in cash; a second one cancelled from Shift+I's
// list with its justification; the order imported with F12 and paid; the register closed with the
// cash counted. The database then holds the sale in force, the cancelled one, the order's sale and
// the order billed, and the closed register with its figures. Pictures under
// build/test-output/nfce-balcao/novato.
TEST(BalcaoDoNovatoXvfb, ANewShopsFirstDayByTheReadme)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("BalcaoDoNovatoXvfb", std::chrono::minutes(15));
    Loja loja;
    const QString pasta = kPasta + QStringLiteral("/novato");
    loja.autoridade.registrarCsc(QStringLiteral("11222333000181"), 1, kCSC);
    ApontarAutoridade(loja.raiz, loja.sefaz.port());
    {
        TZavoXvfb zavo(loja.raiz.path(), pasta);
        PrimeiroInicio(zavo, TestPki::instance().pfx(TestPki::Titular::ECnpj));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    ApontarAutoridade(loja.raiz, loja.sefaz.port());
    {
        // The terminal's receipt printer and the QR code's version; the drawer stays shut.
        TZavoXvfb zavo(loja.raiz.path(), pasta);
        Entrar(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        zavo.mouse(0, 0);
        ConfigurarImpressora(zavo, loja.impressora.portText());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        SairDaJanelaPrincipal(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    {
        // Stored as typed; the rest of the new terminal as it came (fiscal, on the receipt printer).
        BancoDaLoja banco;
        ASSERT_EQ(banco.linhas(QStringLiteral("SELECT NFCE_QRCODE, MODELOESCPOS, PORTAESCPOS, ABRIRGAVETA, PDVTIPOFISCAL, "
                                              "NFCE_DANFE FROM CONFIG_TERMINAIS")),
                  QStringLiteral("2|ppEscPosEpson|%1|NAO|FISCAL|ESCPOS").arg(loja.impressora.portText()));
    }

    TZavoXvfb zavo(loja.raiz.path(), pasta);
    Entrar(zavo);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    zavo.mouse(0, 0);
    const QString principal = zavo.janelaAtual();

    // Estoque > NCM | CST: the two NCM the products use.
    zavo.teclas({QStringLiteral("alt+e"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                 QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro NCM")));
    CadastrarNCM(zavo, QStringLiteral("22030000"), QStringLiteral("CERVEJA"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    CadastrarNCM(zavo, QStringLiteral("19053100"), QStringLiteral("BISCOITOS"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(principal));

    // Ctrl+E: the two products, their names typed in lower case.
    zavo.teclas({QStringLiteral("ctrl+e")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro de Produtos")));
    CadastrarProduto(zavo, QStringLiteral("cerveja pilsen lata 350ml"), QStringLiteral("7891000100103"),
                     QStringLiteral("4,99"), QStringLiteral("22030000"), QStringLiteral("1-cerveja.png"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    CadastrarProduto(zavo, QStringLiteral("biscoito maisena 400g"), QStringLiteral("7891000200206"),
                     QStringLiteral("5,49"), QStringLiteral("19053100"), QStringLiteral("2-biscoito.png"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(principal));

    // The first customer and the cash payment form an order needs.
    CadastrarClienteEDinheiro(zavo, principal);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // Financeiro > Movimentação > Cofre: Tab reaches "Abre Cofre", Space; the password, 500,00, F2.
    zavo.teclas({QStringLiteral("alt+f"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Right"),
                 QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cofre")));
    const QString cofre = zavo.janelaAtual();
    const QString idCofre = zavo.idJanelaAtual();
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("space")});
    ASSERT_TRUE(zavo.esperarNovaJanela(QStringLiteral("Cofre"), idCofre));
    zavo.digitar(kSenha);
    zavo.teclas({QStringLiteral("Tab")});
    zavo.digitar(QStringLiteral("500,00"));
    zavo.teclas({QStringLiteral("F2")});
    ASSERT_TRUE(zavo.esperarJanelaExata(cofre));
    zavo.fotografar(QStringLiteral("3-cofre.png"));
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(principal));

    // F8, F2: the order; Cliente's F8 and Enter on the customer, Forma de Pagamento's F8 and "din",
    // two beers and a biscuit by their barcodes, F3.
    zavo.teclas({QStringLiteral("F8")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Cadastro de Pedido Venda")));
    const QString pedidos = zavo.janelaAtual();
    zavo.teclas({QStringLiteral("F2")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Pedido de Venda")));
    QString anterior = zavo.idJanelaAtual();
    zavo.teclas({QStringLiteral("F8")});
    ASSERT_TRUE(zavo.esperarNovaJanela(QStringLiteral("Pesquisa"), anterior));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Pedido de Venda")));
    anterior = zavo.idJanelaAtual();
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("F8")});
    ASSERT_TRUE(zavo.esperarNovaJanela(QStringLiteral("Pesquisa"), anterior));
    zavo.digitar(QStringLiteral("din"));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Pedido de Venda")));
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Tab")});
    for (const QString& barras : {QStringLiteral("7891000100103"), QStringLiteral("7891000100103"),
                                  QStringLiteral("7891000200206")}) {
        zavo.digitar(barras);
        zavo.teclas({QStringLiteral("Return")});
    }
    zavo.fotografar(QStringLiteral("4-pedido.png"));
    zavo.teclas({QStringLiteral("F3")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Informa")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(pedidos));
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(principal));

    // F5: the sale screen; Shift+A opens the register with 200,00 from the safe.
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("NFC-e")));
    AbrirOCaixa(zavo);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString tela = zavo.janelaAtual();

    // Two counter sales paid in cash, each authorised and printed on the printer of the settings.
    QByteArray primeiroRecibo;
    for (const QString& venda : {QStringLiteral("5-venda"), QStringLiteral("6-venda")}) {
        Vender(zavo, venda);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const QByteArray recibo = loja.impressora.waitForJob(60000);
        EXPECT_FALSE(recibo.isEmpty()) << venda.toStdString();
        if (primeiroRecibo.isEmpty())
            primeiroRecibo = recibo;
    }

    // Shift+I: the last sale is the current row; Tab to "Cancelar Venda" (after "Reenviar NFCe"
    // and "Reenviar Todas OFFline"), Space; the reason, F5, Yes; the situation shown, Esc; the success message, Enter.
    AbrirListaDeVendas(zavo, QStringLiteral("7-aviso"));
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Vendas Emitidas")));
    const QString lista = zavo.janelaAtual();
    zavo.teclas({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("| Cancelar")));
    zavo.digitar(QStringLiteral("cliente desistiu da compra"));
    zavo.fotografar(QStringLiteral("7-justificativa.png"));
    zavo.teclas({QStringLiteral("F5")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Pergunta")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Informações Gerais")));
    zavo.fotografar(QStringLiteral("8-situacao.png"));
    zavo.teclas({QStringLiteral("Escape")});
    // "Venda cancelada com sucesso."
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Informação")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(lista));
    zavo.fotografar(QStringLiteral("9-lista.png"));
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanelaExata(tela));

    // F12: the open order chosen with Enter, imported after its summary (Enter), paid in cash.
    zavo.teclas({QStringLiteral("F12")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Pesquisa")));
    zavo.fotografar(QStringLiteral("10-pedidos.png"));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Pergunta")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Informação")));
    zavo.teclas({QStringLiteral("Return")});
    ASSERT_TRUE(zavo.esperarJanelaExata(tela));
    PagarEmDinheiro(zavo, QStringLiteral("11-pedido"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_FALSE(loja.impressora.waitForJob(60000).isEmpty()) << "the order's sale";

    // The cash counted: 200,00 and two sales of 15,47 (the cancelled one's money is out).
    FecharOCaixa(zavo, tela, QStringLiteral("230,94"), QStringLiteral("12-fechamento.png"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    zavo.fotografar(QStringLiteral("13-caixa-fechado.png"));
    Sair(zavo);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_FALSE(zavo.rodando()) << zavo.erros().toStdString();

    // The authority: three NFC-e, the second cancelled.
    QStringList situacoes;
    for (const TAutoridadeSimulada::TDocumento& d : loja.autoridade.documentos())
        situacoes << QStringLiteral("%1:%2").arg(d.numero).arg(d.cStat);
    EXPECT_EQ(situacoes.join(u' '), QStringLiteral("1:100 2:101 3:100"));
    // The first receipt carries the document's QR code, of the version chosen in the settings.
    const QList<TAutoridadeSimulada::TDocumento> documentos = loja.autoridade.documentos();
    ASSERT_FALSE(documentos.isEmpty());
    const QString qr = qrCodeDe(documentos.first().xml);
    EXPECT_TRUE(qr.contains(QStringLiteral("?p=") + documentos.first().chave + QStringLiteral("|2|"))) << qr.toStdString();
    const EscPosDecoder recibo(primeiroRecibo);
    ASSERT_EQ(recibo.qrCodes().size(), 1);
    EXPECT_EQ(QString::fromUtf8(recibo.qrCodes().first().data).toStdString(), qr.toStdString());
    BancoDaLoja banco;
    // The first sale in force, the second cancelled at the authority, the third the order's.
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT NUMERO_NOTAFISCAL, STATUS, OPERACAO, COALESCE(ID_PEDIDO, 0), TOTAL_NF, "
                                          "VALORDINHEIRO FROM VENDAS ORDER BY CODIGO")),
              QStringLiteral("1|TRANSMITIDO|SAIDA|0|15,47|15,47, 2|CANCELADO|CANCELADO|0|15,47|15,47, "
                             "3|TRANSMITIDO|SAIDA|1|15,47|15,47"));
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT COUNT(*), SUM(TOTAL_NF) FROM VIEW_VENDAS_VIGENTES")),
              QStringLiteral("2|30,94"));
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT STATUS, VLR_TOTAL FROM PEDIDOS")), QStringLiteral("FATURADO|15,47"));
    // The products as their register wrote them; the cancelled sale's goods back on the shelf.
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT DESCRICAO, CODIGO_BARRA, PRC_VENDA, ID_NCM, ID_CSOSN_ICMS, ID_CST_PIS, "
                                          "ID_CST_COFINS, ESTOQUESALDO FROM CAD_PRODUTOS ORDER BY CODIGO")),
              QStringLiteral("CERVEJA PILSEN LATA 350ML|7891000100103|4,99|22030000|102|49|49|-4, "
                             "BISCOITO MAISENA 400G|7891000200206|5,49|19053100|102|49|49|-2"));
    // The register closed: 200,00 from the safe, two sales of 15,47 in cash, no difference.
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT STATUS, VLR_ABRE_CAIXA, VLR_CAIXA_DINHEIRO, VLR_TOTAL_RECEBIDO, "
                                          "VLR_VENDA_BRUTA, VLR_DIFERENCA FROM CAIXA")),
              QStringLiteral("FECHADO|200|30,94|30,94|30,94|0"));
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT STATUS, CREDITO, DEBITO, SALDO FROM VIEW_COFRE_SALDO")),
              QStringLiteral("ABERTO|500|200|300"));
}

namespace {

// Every message box the program shows is answered with Enter (and photographed, numbered from
// `prefixo`) until the window holding the keyboard is `janela` and has stayed so for a few
// seconds: a guard against a hang, never a time the test relies on. The titles answered.
QStringList ResponderAte(TZavoXvfb& zavo, const QString& janela, const QString& prefixo)
{
    QStringList respondidas;
    QElapsedTimer limite;
    limite.start();
    QElapsedTimer calmo;
    calmo.start();
    while (limite.elapsed() < 120000) {
        const QString atual = zavo.janelaAtual();
        if (atual.contains(janela, Qt::CaseInsensitive)) {
            if (calmo.elapsed() > 4000)
                break;
        } else if (!atual.isEmpty() && !atual.contains(QStringLiteral("Aguarde"), Qt::CaseInsensitive)
                   && !atual.contains(QStringLiteral("Enviando"), Qt::CaseInsensitive)) {
            zavo.fotografar(QStringLiteral("%1-%2.png").arg(prefixo).arg(respondidas.size() + 1));
            respondidas << atual;
            zavo.teclas({QStringLiteral("Return")});
            calmo.restart();
        } else {
            calmo.restart();
        }
        QTest::qWait(250);
    }
    EXPECT_TRUE(zavo.janelaAtual().contains(janela, Qt::CaseInsensitive))
        << "answered: " << respondidas.join(QStringLiteral(", ")).toStdString();
    return respondidas;
}

} // namespace

// The authority's denial stands whatever the registers, on the built program by keyboard: a sale
// issued off-line with the authority down, its register closed (Shift+A, the cash counted), and
// the office's "Manutenção NFC-e" (F7) sending it from the "OFF Line" tab (F5) with no register
// open: the authority denies it and the sale is stored denied, its goods back, its cash to hand
// back waiting. The next start's register opening (Shift+A) hands it back, once. Pictures under
// build/test-output/nfce-balcao/denegada-sem-caixa.
TEST(NFeFechadaUmaVezXvfb, AnOffLineSaleDeniedWithTheRegisterClosedKeepsItsDenialAndItsMoneyFollows)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TVigiaXvfb vigia("NFeFechadaUmaVezXvfb", std::chrono::minutes(12));
    Loja loja;
    const QString pasta = kPasta + QStringLiteral("/denegada-sem-caixa");
    std::unique_ptr<TZavoXvfb> programa;
    AbrirLoja(loja, pasta, programa);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    {
        TZavoXvfb& zavo = *programa;
        const QString tela = zavo.janelaAtual();
        loja.autoridade.queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
        Vender(zavo, QStringLiteral("d1-contingencia"), TDepoisDoF5::Aviso);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(zavo.esperarJanelaExata(QStringLiteral("Erro")));
        zavo.teclas({QStringLiteral("Return")});
        EXPECT_FALSE(loja.impressora.waitForJob(60000).isEmpty()) << "the contingency DANFCe";
        ResponderAte(zavo, tela, QStringLiteral("d1-contingencia-mensagem"));

        // The register closed with the cash counted: 200,00 and the sale's 15,47.
        FecharOCaixa(zavo, tela, QStringLiteral("215,47"), QStringLiteral("d2-fechamento.png"));
        ASSERT_FALSE(::testing::Test::HasFatalFailure());

        // The authority back, and it denies the document; Esc to the main window, F7 the office's
        // list, whose reminder of the off-line NFC-e (answered) leaves it on "OFF Line" with the
        // sale; F5 sends it, every message answered.
        loja.autoridade.restabelecer();
        loja.autoridade.roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        zavo.teclas({QStringLiteral("Escape")});
        ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Dashboard")));
        zavo.teclas({QStringLiteral("F7")});
        ResponderAte(zavo, QStringLiteral("NFC-e"), QStringLiteral("d3-lista-aviso"));
        const QString lista = zavo.janelaAtual();
        zavo.fotografar(QStringLiteral("d4-offline.png"));
        zavo.teclas({QStringLiteral("F5")});
        const QStringList respondidas = ResponderAte(zavo, lista, QStringLiteral("d5-transmitir"));
        EXPECT_FALSE(respondidas.isEmpty()) << "the denial is told";
        zavo.fotografar(QStringLiteral("d6-lista-depois.png"));
        SairDaJanelaPrincipal(zavo);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_FALSE(zavo.rodando()) << zavo.erros().toStdString();
    }
    {
        const QList<TAutoridadeSimulada::TDocumento> documentos = loja.autoridade.documentos();
        ASSERT_EQ(documentos.size(), 1);
        EXPECT_EQ(documentos.first().cStat, 302);
        BancoDaLoja banco;
        // Denied as the authority gave it, its protocol a denial's; the goods back on the shelf; the
        // closed register keeps the cash it counted and the cash to hand back waits.
        EXPECT_EQ(banco.linhas(QStringLiteral("SELECT STATUS, NFE_SITUACAOCODIGO, COALESCE(NFE_PROTOCOLOUSO, ''), "
                                              "NFE_PROTOCOLO_DENEGACAO FROM VENDAS")),
                  QStringLiteral("DENEGADO|302||%1").arg(documentos.first().nProt));
        EXPECT_EQ(banco.linhas(QStringLiteral("SELECT CAST(SUM(ESTOQUESALDO) AS INTEGER) FROM CAD_PRODUTOS")),
                  QStringLiteral("100"));
        EXPECT_EQ(banco.linhas(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA")), QStringLiteral("1"));
        EXPECT_EQ(banco.linhas(QStringLiteral("SELECT STATUS, VLR_CAIXA_DINHEIRO FROM CAIXA")), QStringLiteral("FECHADO|15,47"));
        EXPECT_EQ(banco.linhas(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'ESTORNO VENDA'")),
                  QStringLiteral("0"));
    }

    // The next start: the sale screen, Shift+A opens a register, and its opening hands the cash back.
    TZavoXvfb zavo(loja.raiz.path(), pasta);
    AbrirCaixa(zavo, false);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString tela = zavo.janelaAtual();
    PedirAberturaDoCaixa(zavo);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ResponderAte(zavo, tela, QStringLiteral("d7-abertura"));
    zavo.teclas({QStringLiteral("Escape")});
    ASSERT_TRUE(zavo.esperarJanela(QStringLiteral("Dashboard")));
    SairDaJanelaPrincipal(zavo);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_FALSE(zavo.rodando()) << zavo.erros().toStdString();

    BancoDaLoja banco;
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA")), QStringLiteral("0"));
    EXPECT_EQ(banco.linhas(QStringLiteral("SELECT M.ID_CAIXA, M.DC, M.VLR_DEBITO FROM CAIXA_MOVIMENTO M "
                                          "WHERE M.TIPO_MOVIMENTO = 'ESTORNO VENDA'")),
              QStringLiteral("2|DEBITO|15,47"));
}
