#include <QString>

#include <gtest/gtest.h>

#include "core/TDadosEmpresa.h"
#include "fiscal/TdmNFe.h"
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
    EXPECT_EQ(dmNFe, &modulo);
    EXPECT_EQ(modulo.FisNFe1().MAIL(), &modulo.FisMail1());

    struct Caso
    {
        S status;
        const char* texto; // nullptr: the window closes
    };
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
            EXPECT_FALSE(tela.waitBoxVisible()) << static_cast<int>(c.status);
        }
    }
}

// The company's SMTP settings reach the engine's mail, the password read from its secret.
TEST(TdmNFe, MailSettingsComeFromTheCompany)
{
    TempDataRoot raiz;
    TdmNFe modulo;
    EXPECT_EQ(modulo.FisMail1().Port(), QStringLiteral("25"));
    EXPECT_FALSE(modulo.FisMail1().SSL());
    EXPECT_FALSE(modulo.FisMail1().TLS());

    TDadosEmpresa empresa;
    empresa.EMAIL_SMTPHOST = QStringLiteral("smtp.loja.test");
    empresa.EMAIL_SMTPPORTA = 587;
    empresa.EMAIL_USUARIO = QStringLiteral("nfe@loja.test");
    empresa.EMAIL_SENHA = TSegredos::GravarSegredo(QStringLiteral("s3nh@-correio"));
    empresa.EMAIL_SSLTSL = true;
    empresa.EMAIL_NOME = QStringLiteral("Loja Teste");
    modulo.AplicarEmail(empresa);
    const TFisMail& mail = modulo.FisMail1();
    EXPECT_EQ(mail.Host(), QStringLiteral("smtp.loja.test"));
    EXPECT_EQ(mail.Port(), QStringLiteral("587"));
    EXPECT_EQ(mail.Username(), QStringLiteral("nfe@loja.test"));
    EXPECT_EQ(mail.Password(), QStringLiteral("s3nh@-correio"));
    EXPECT_EQ(mail.From(), QStringLiteral("nfe@loja.test"));
    EXPECT_EQ(mail.FromName(), QStringLiteral("Loja Teste"));
    EXPECT_TRUE(mail.SSL());
    EXPECT_TRUE(mail.TLS());
}

} // namespace
