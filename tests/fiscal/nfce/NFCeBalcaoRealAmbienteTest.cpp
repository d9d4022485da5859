// The one environment rule at the counter: NFE_AMBIENTE "0" production, "1" homologation; empty
// or anything else is no environment, which the sale screen's set-up reports and the NFC-e
// service refuses with the message naming the setting, before a document is built or sent.

#include <gtest/gtest.h>

#include "core/TClassificacaoErro.h"
#include "core/TConfiguracaoFiscal.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"

TEST_F(ServicoNFCe, NFCeBalcaoRealAmbiente)
{
    preparar();
    const struct
    {
        const char* valor;
        bool envia;
        std::optional<TFisTipoAmbiente> motor;   // the engine after SetCertificado (none: it refuses every request)
        const char* tpAmb;                       // in the document sent
    } casos[] = {
        {"", false, std::nullopt, nullptr},
        {"0", true, TFisTipoAmbiente::taProducao, "1"},
        {"1", true, TFisTipoAmbiente::taHomologacao, "2"},
        {"2", false, std::nullopt, nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_AMBIENTE = :A WHERE EMPRESA = 1"),
                 {{"A", QString::fromLatin1(caso.valor)}});
        terminalDanfe("ESCPOS");
        if (caso.envia) {
            EXPECT_NO_THROW(TTelaVendaTeste::PrepararEngine(*pdv, TestPki::instance().caPem()));
        } else {
            try {
                pdv->SetCertificado();
                ADD_FAILURE() << "no refusal";
            } catch (const std::exception& e) {
                EXPECT_EQ(TClassificacaoErro::Mensagem(e), TConfiguracaoFiscal::MensagemSemAmbiente());
            }
        }
        const TWebServicesConf& ws = pdv->FisNFe1().Configuracoes().WebServices();
        EXPECT_EQ(ws.AmbienteDefinido(), caso.motor.has_value());
        if (caso.motor)
            EXPECT_EQ(ws.Ambiente(), *caso.motor);

        const int documentos = static_cast<int>(autoridade->documentos().size());
        const int pedidos = autoridade->pedidosAtendidos();
        const int v = venda();
        auto s = servico();
        EXPECT_EQ(s->NFCeEnviar(info(v)), caso.envia);
        if (caso.envia) {
            ASSERT_EQ(static_cast<int>(autoridade->documentos().size()), documentos + 1);
            EXPECT_TRUE(autoridade->documentos().last().xml.contains(
                QStringLiteral("<tpAmb>%1</tpAmb>").arg(QString::fromLatin1(caso.tpAmb))));
        } else {
            EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos) << "something was sent";
            EXPECT_EQ(erros, QStringList{TConfiguracaoFiscal::MensagemSemAmbiente()});
            EXPECT_TRUE(coluna(v, "NFE_ARQUIVO").isEmpty()) << "a document was built";
            EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
        }
    }
}
