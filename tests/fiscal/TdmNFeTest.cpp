/*
 * Tests the TdmNFe data module on its own, with a temporary data root and a recording presenter
 * instead of the shop fixture. The tests cover how the engine's status changes open and close the
 * wait window, and how the company's mail settings reach the mail component. They also cover how
 * the module picks, builds and prepares its DANFE printouts and the logo. Each test constructs a
 * fresh module, so the report DANFE made by ConfigurarGeradorDANFE does not exist yet.
 */
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include "core/TDadosEmpresa.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/crypto/TSegredos.h"
#include "platform/net/TFisMail.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"

namespace {

using S = TStatusFisNFe;

// Each state the engine reports shows its text under "Enviando NF-e"; stIdle and the states
// without a text close the wait window.
TEST(TdmNFe, StatusChangesDriveTheWaitWindow)
{
    TempDataRoot raiz;
    RecordingPresenter tela;
    TdmNFe modulo;
    // Constructing the module makes it the global dmNFe, and the engine's mail already points at
    // the module's mail component.
    EXPECT_EQ(dmNFe, &modulo);
    EXPECT_EQ(modulo.FisNFe1().MAIL(), &modulo.FisMail1());

    struct Caso
    {
        S status;
        const char* texto; // nullptr: the window closes
    };
    // Order matters here. Each state without a text follows one with a text, so every closing case
    // starts with the window open.
    const Caso casos[] = {
        {S::stNFeStatusServico, "Verificando Status do servico..."},
        {S::stIdle, nullptr},
        {S::stNFeRecepcao, "Enviando dados da NFe..."},
        {S::stNFeRetRecepcao, "Recebendo dados da NFe..."},
        {S::stNFeConsulta, "Consultando NFe..."},
        {S::stNFeCancelamento, "Enviando cancelamento de NFe..."},
        {S::stNFeInutilizacao, "Enviando pedido de inutiliza\u00E7\u00E3o..."},
        {S::stNFeRecibo, "Consultando recibo de lote..."},
        {S::stNFeCadastro, "Consultando cadastro..."},
        {S::stNFeEmail, "Enviando nota eletr\u00F4nica por e-mail..."},
        {S::stNFeCCe, "Enviando carta de corre\u00E7\u00E3o eletr\u00F4nica..."},
        {S::stNFeEvento, "Enviando evento..."},
        {S::stDistDFeInt, nullptr},
        {S::stNFeRecepcao, "Enviando dados da NFe..."},
        {S::stIdle, nullptr},
    };
    for (const Caso& c : casos) {
        modulo.FisNFe1().SetStatus(c.status);
        if (c.texto) {
            EXPECT_TRUE(tela.waitBoxVisible()) << c.texto;
            EXPECT_EQ(tela.waitBoxTitle(), QStringLiteral("Enviando NF-e"));
            EXPECT_EQ(tela.waitBoxText(), QString::fromUtf8(c.texto));
        } else {
            // The status is printed as its integer, since closing cases have no text to name them.
            EXPECT_FALSE(tela.waitBoxVisible()) << static_cast<int>(c.status);
        }
    }
}

// The company's SMTP settings reach the engine's mail, the password read from its secret.
TEST(TdmNFe, MailSettingsComeFromTheCompany)
{
    TempDataRoot raiz;
    TdmNFe modulo;
    // Defaults before any company is applied: port 25, with neither SSL nor TLS.
    EXPECT_EQ(modulo.FisMail1().Port(), QStringLiteral("25"));
    EXPECT_FALSE(modulo.FisMail1().SSL());
    EXPECT_FALSE(modulo.FisMail1().TLS());

    TDadosEmpresa empresa;
    empresa.EMAIL_SMTPHOST = QStringLiteral("smtp.loja.test");
    empresa.EMAIL_SMTPPORTA = 587;
    empresa.EMAIL_USUARIO = QStringLiteral("nfe@loja.test");
    // Stored as a TSegredos secret; the mail component receives it as plain text.
    empresa.EMAIL_SENHA = TSegredos::GravarSegredo(QStringLiteral("s3nh@-correio"));
    // This single flag turns on both SSL and TLS.
    empresa.EMAIL_SSLTSL = true;
    empresa.EMAIL_NOME = QStringLiteral("Loja Teste");
    modulo.AplicarEmail(empresa);
    const TFisMail& mail = modulo.FisMail1();
    EXPECT_EQ(mail.Host(), QStringLiteral("smtp.loja.test"));
    EXPECT_EQ(mail.Port(), QStringLiteral("587"));
    EXPECT_EQ(mail.Username(), QStringLiteral("nfe@loja.test"));
    EXPECT_EQ(mail.Password(), QStringLiteral("s3nh@-correio"));
    // The sender address reuses the SMTP user name.
    EXPECT_EQ(mail.From(), QStringLiteral("nfe@loja.test"));
    EXPECT_EQ(mail.FromName(), QStringLiteral("Loja Teste"));
    EXPECT_TRUE(mail.SSL());
    EXPECT_TRUE(mail.TLS());
}

// The printouts the module owns and how the company's settings choose and prepare them.
TEST(TdmNFe, DANFEPrintoutsFollowTheCompany)
{
    TempDataRoot raiz;
    TdmNFe modulo;
    TFisNFe& motor = modulo.FisNFe1();

    // The PDF DANFE is the engine's from the start.
    ASSERT_EQ(motor.DANFE(), &modulo.FisNFeDANFeFPDF1());
    const TConfigDANFE& pdf = modulo.FisNFeDANFeFPDF1().Config;
    EXPECT_EQ(pdf.Sistema, QStringLiteral("Zavo"));
    EXPECT_EQ(pdf.Site, TdmNFe::SiteZavo());
    // Compared as one list, so a mismatch shows all four margins.
    EXPECT_EQ(QList<double>({pdf.MargemSuperior, pdf.MargemInferior, pdf.MargemEsquerda, pdf.MargemDireita}),
              QList<double>({8.0, 8.0, 6.0, 5.1}));
    EXPECT_EQ(pdf.MascaraQuantidade, QStringLiteral(",0.00"));
    EXPECT_EQ(pdf.MascaraValorUnitario, QStringLiteral(",0.00"));
    EXPECT_EQ(pdf.CasasAliquota, 2);
    EXPECT_FALSE(modulo.FisNFeDANFeFPDF1().IndiceBaseUm());
    EXPECT_TRUE(modulo.FisNFeDANFeRL1().IndiceBaseUm());
    EXPECT_TRUE(modulo.FisNFeDANFeRL1().Config.ImprimirTotalLiquido);
    EXPECT_TRUE(modulo.FisNFeDANFeRL1().Config.ImprimirTributosItem);
    EXPECT_EQ(modulo.FisNFeDANFCeFortes1().TipoDANFE(), TFisTipoImpressao::tiNFCe);

    // ConfigurarGeradorDANFE: only "FORTESREPORT" makes the report DANFE, once.
    TDadosEmpresa empresa;
    struct Caso
    {
        const char* gerador;
        bool relatorio;
    };
    // Matching is exact: lower case or a trailing space does not count. Once made, the report
    // DANFE stays; a later empty setting still leaves it on the engine.
    const Caso casos[] = {{"", false}, {"fortesreport", false}, {"FORTESREPORT ", false}, {"FORTESREPORT", true},
                          {"", true}, {"FORTESREPORT", true}};
    TFisNFeDANFEFR* criado = nullptr;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.gerador);
        empresa.GeradorDANFE = QString::fromLatin1(c.gerador);
        modulo.ConfigurarGeradorDANFE(empresa);
        if (!c.relatorio) {
            EXPECT_EQ(modulo.DANFE_FortesReport(), nullptr);
            EXPECT_EQ(motor.DANFE(), &modulo.FisNFeDANFeFPDF1());
            continue;
        }
        ASSERT_NE(modulo.DANFE_FortesReport(), nullptr);
        // The first one made is kept, so later cases can check that the same object is reused
        // rather than made again.
        if (criado == nullptr)
            criado = modulo.DANFE_FortesReport();
        EXPECT_EQ(modulo.DANFE_FortesReport(), criado);
        EXPECT_EQ(motor.DANFE(), criado);
        // The PDF path is built from the data root: a root of /tmp/r gives /tmp/r/NFE/PDF.
        EXPECT_EQ(criado->PathPDF(), raiz.path() + QStringLiteral("/NFE/PDF"));
        EXPECT_EQ(criado->Config.PosCanhoto, TPosCanhoto::prRodape);
        EXPECT_EQ(criado->Config.MascaraQuantidade, QStringLiteral("###,###,###,##0.0000"));
        EXPECT_EQ(criado->Config.MascaraValorUnitario, QStringLiteral("###,###,###,##0.0000"));
    }
    // The NF-e output path also sits under the temporary data root.
    EXPECT_EQ(motor.Configuracoes().Arquivos().PathNFe(), raiz.path() + QStringLiteral("/NFE/GERADAS"));

    // ConfigurarDANFEParaImpressao prepares the report DANFE of reprints and sets its logo.
    const QString logo = raiz.path() + QStringLiteral("/logo.png");
    QFile arquivo(logo);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("png");
    arquivo.close();
    empresa.NFE_IMG_LOGO = logo;
    // Puts the module's own report DANFE on the engine with four-decimal masks, unlike the "###"
    // masks of the one ConfigurarGeradorDANFE made.
    modulo.ConfigurarDANFEParaImpressao(empresa);
    TFisNFeDANFEFR& rl = modulo.FisNFeDANFeRL1();
    EXPECT_EQ(motor.DANFE(), &rl);
    EXPECT_EQ(rl.PathPDF(), raiz.path() + QStringLiteral("/NFE/PDF"));
    EXPECT_EQ(rl.Config.PosCanhoto, TPosCanhoto::prRodape);
    EXPECT_EQ(rl.Config.MascaraQuantidade, QStringLiteral(",0.0000"));
    EXPECT_EQ(rl.Config.MascaraValorUnitario, QStringLiteral(",0.0000"));
    EXPECT_EQ(rl.Config.CasasQuantidade, 4);
    EXPECT_EQ(rl.Config.CasasValorUnitario, 4);
    EXPECT_TRUE(rl.Config.ImprimirTributosItem);
    EXPECT_EQ(rl.Logo, logo);

    // prcDANFELogo: a file that is there, then one that is not, then none; nothing without a DANFE.
    const QString logos[][2] = {{logo, logo}, {raiz.path() + QStringLiteral("/nao-existe.png"), QString()},
                                {logo, logo}, {QString(), QString()}, {raiz.path(), QString()}};
    for (const auto& [nome, esperado] : logos) {
        empresa.NFE_IMG_LOGO = nome;
        modulo.prcDANFELogo(empresa);
        EXPECT_EQ(rl.Logo, esperado) << nome.toStdString();
    }
    motor.setDANFE(nullptr);
    empresa.NFE_IMG_LOGO = logo;
    // With no DANFE on the engine the call does not throw and leaves the logo as the directory
    // case cleared it, empty.
    EXPECT_NO_THROW(modulo.prcDANFELogo(empresa));
    EXPECT_TRUE(rl.Logo.isEmpty());
}

} // namespace
