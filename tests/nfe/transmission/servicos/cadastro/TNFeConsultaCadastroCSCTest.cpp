// The taxpayer-register query and the NFC-e security-code administration against the scripted
// tax authority over TLS: what each sends, where, and what it reads back; the register's Mato
// Grosso body; the security codes never in a saved file (copies kept in
// <build>/test-output/register).

#include "nfe/transmission/servicos/cadastro/TNFeConsultaCadastro.h"
#include "nfe/transmission/servicos/cadastro/TRetConsCad.h"
#include "nfe/transmission/servicos/csc/TAdministrarCSCNFCe.h"
#include "nfe/transmission/servicos/csc/TRetAdmCSCNFCe.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "tests/nfe/transmission/servicos/ServicoNFeTeste.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RespostasDoPedidoTeste.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;
using RespostasDoPedidoTeste::TCadastroResposta;

// Service names under which the scripted authority queues replies and records the requests it
// receives.
const QString CADASTRO = QStringLiteral("NfeConsultaCadastro");
const QString CSC = QStringLiteral("AdministrarCSCNFCe");
// Two 32-character codes that are searched for in every saved file and log line; neither may
// appear there.
const QString TOKEN_NOVO = QStringLiteral("A1B2C3D4E5F6A1B2C3D4E5F6A1B2C3D4");
const QString TOKEN_VELHO = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Queues one generated reply for the register service, built from the request actually received so
// that it echoes that request's UF and identifier. The default list holds one establishment with
// the helper's defaults; an empty list gives an answer with no establishment. semZeros writes the
// documents without their leading zeros.
void responderCadastro(ServicoNFeTeste& t, int cStat, const QList<TCadastroResposta>& cadastros = {{}},
                       bool semZeros = false)
{
    // The lambda copies its arguments because it runs later, when the request arrives, after this
    // function has returned.
    t.sefaz().enfileirar(CADASTRO, Resposta::gerada([=](const ScriptedSefaz::Pedido& p) {
        return RespostasDoPedidoTeste::RetConsCad(QString::fromUtf8(p.mensagem), cStat, cadastros, semZeros).toUtf8();
    }));
}

// Works as for the register, but the reply is wrapped in an admCscNFCeResult element and always
// carries the given list of id and code pairs.
void responderCSC(ServicoNFeTeste& t, int cStat, const QList<QPair<int, QString>>& codigos)
{
    t.sefaz().enfileirar(CSC, Resposta::gerada(
                                  [=](const ScriptedSefaz::Pedido& p) {
                                      return RespostasDoPedidoTeste::RetAdmCscNFCe(QString::fromUtf8(p.mensagem), cStat,
                                                                                   codigos)
                                          .toUtf8();
                                  },
                                  "admCscNFCeResult"));
}

QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    // A file that cannot be opened reads as no bytes, so the checks on its content see an empty
    // array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(NFeConsultaCadastro, OneIdentifierSentAndEstablishmentsRead)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    ServicoNFeTeste t;
    TNFeConsultaCadastro& s = t.nfe().WebServices().ConsultaCadastro();

    // IE set after the CNPJ: only the IE goes.
    s.setCNPJ(u"11222333000181"_qs);
    // Setting the IE clears the CNPJ that was set just before.
    s.setIE(u"110042490114"_qs);
    EXPECT_TRUE(s.CNPJ().isEmpty());
    // Clearing the CNPJ afterwards leaves the IE in place.
    s.setCNPJ(QString());
    EXPECT_EQ(s.IE(), u"110042490114"_qs);
    TCadastroResposta segunda;
    segunda.IE = u"110042490115"_qs;
    segunda.CNPJ = u"11222333000262"_qs;
    // Two establishments: the first with all of the helper's defaults, the second with its own IE
    // and CNPJ.
    responderCadastro(t, 112, {{}, segunda});
    EXPECT_TRUE(s.Executar());
    ScriptedSefaz::Pedido p = t.sefaz().pedidos(CADASTRO).last();
    // No UF is set on the service here, and the request goes to the SP section, the same UF
    // written inside the message.
    EXPECT_EQ(p.secao, u"NFe_SP_H"_qs);
    EXPECT_EQ(p.mensagem, "<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons>"
                          "<xServ>CONS-CAD</xServ><UF>SP</UF><IE>110042490114</IE></infCons></ConsCad>");
    TResultadoEsquema r = ValidarEsquemaNFe(p.mensagem, u"consCad_v2.00.xsd"_qs);
    EXPECT_TRUE(r.Valido) << r.Mensagens.join(u'\n').toStdString();
    (void)GravarSaidaTeste(u"register"_qs, u"ped-cad.xml"_qs, p.mensagem);
    // cUF 35 is the IBGE code of SP, the UF the request was sent with.
    EXPECT_EQ(s.cStat, 112);
    EXPECT_EQ(s.cUF, 35);
    EXPECT_EQ(s.RetConsCad().InfCad.Count(), 2);
    EXPECT_EQ(s.RetConsCad().InfCad[1].CNPJ, u"11222333000262"_qs);
    EXPECT_EQ(s.RetConsCad().InfCad[0].xNome, u"LOJA MODELO LTDA"_qs);

    // A CNPJ and a CPF written without their leading zeros come back padded.
    TCadastroResposta cnpjCurto;
    cnpjCurto.CNPJ = u"00000000000191"_qs;
    s.setCNPJ(u"00000000000191"_qs);
    // Status 111 with one establishment whose CNPJ is written as 191; the reader pads it back to
    // 14 digits both at the top level and in the establishment.
    responderCadastro(t, 111, {cnpjCurto}, true);
    EXPECT_TRUE(s.Executar());
    EXPECT_EQ(s.RetConsCad().CNPJ, u"00000000000191"_qs);
    EXPECT_EQ(s.RetConsCad().InfCad[0].CNPJ, u"00000000000191"_qs);
    TCadastroResposta cpfCurto;
    cpfCurto.CPF = u"01234567890"_qs;
    // The CPF set last is the one sent, and it keeps its leading zero, as the request check below
    // shows. The answer's shortened CPF is padded back to 11 digits.
    s.setCPF(u"01234567890"_qs);
    responderCadastro(t, 111, {cpfCurto}, true);
    EXPECT_TRUE(s.Executar());
    EXPECT_EQ(s.RetConsCad().CPF, u"01234567890"_qs);
    EXPECT_EQ(s.RetConsCad().InfCad[0].CPF, u"01234567890"_qs);
    p = t.sefaz().pedidos(CADASTRO).last();
    EXPECT_TRUE(p.mensagem.contains("<CPF>01234567890</CPF>"));

    // Not found: false, the status tells why.
    responderCadastro(t, 259, {});
    EXPECT_FALSE(s.Executar());
    EXPECT_EQ(s.cStat, 259);
    EXPECT_EQ(s.RetConsCad().InfCad.Count(), 0);
}

TEST(NFeConsultaCadastro, MatoGrossoReceivesTheQueryInsideConsultaCadastro)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    ServicoNFeTeste t;
    TNFeConsultaCadastro& s = t.nfe().WebServices().ConsultaCadastro();
    const QString bodyAntes = s.BodyElement;
    // The UF is given in lower case and still selects the MT section.
    s.UF = u"mt"_qs;
    s.setCNPJ(u"11222333000181"_qs);
    responderCadastro(t, 111);
    EXPECT_TRUE(s.Executar());
    const ScriptedSefaz::Pedido p = t.sefaz().pedidos(CADASTRO).last();
    EXPECT_EQ(p.secao, u"NFe_MT_H"_qs);
    // For MT the message goes into the SOAP body inside a consultaCadastro element under the
    // CadConsultaCadastro4 namespace.
    EXPECT_TRUE(p.envelope.contains("<soap12:Body><consultaCadastro xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                    "CadConsultaCadastro4\"><nfeDadosMsg><ConsCad "))
        << p.envelope.constData();
    // BodyElement is the same after the call, so the MT wrapping is not left on the service for
    // later queries.
    EXPECT_EQ(s.BodyElement, bodyAntes);
}

TEST(AdministrarCSCNFCe, QueryNewAndRevokeWithoutATokenInAnySavedFile)
{
    // Saving is turned on in both the general and the web-service settings, so requests and
    // replies are written to disk and the masking of codes can be checked.
    ServicoNFeTeste t(TnfModeloDF::moNFCe);
    t.conf().WebServices().setUF(u"AM"_qs);
    t.conf().Geral().setSalvar(true);
    t.conf().WebServices().setSalvar(true);
    TAdministrarCSCNFCe& s = t.nfe().WebServices().AdministrarCSCNFCe();
    // Kept so that after each call the check can confirm this service's header element is back to
    // its earlier value.
    const QString cabecalhoAntes = s.HeaderElement;

    const struct
    {
        const char* caso;
        TnfIndOperacao op;
        int cStat;
        bool resultado;
        QByteArray dados; // what the request holds after raizCNPJ
    } casos[] = {
        {"query", TnfIndOperacao::ioConsultaCSC, 150, true, "</raizCNPJ></admCscNFCe>"},
        {"new", TnfIndOperacao::ioNovoCSC, 151, true, "</raizCNPJ></admCscNFCe>"},
        {"revoke id 1", TnfIndOperacao::ioRevogaCSC, 152, true,
         "</raizCNPJ><dadosCsc><idCsc>000001</idCsc><codigoCsc>" + TOKEN_VELHO.toUtf8() + "</codigoCsc></dadosCsc>"},
        {"refused", TnfIndOperacao::ioConsultaCSC, 460, false, "</raizCNPJ></admCscNFCe>"},
    };
    // Every saved request and reply, SOAP twins included, masks the codes; the copies of the
    // last call of each kind stay in test-output.
    const auto verificarArquivos = [&](const char* caso) {
        // Only files with -csc in their name count. Each call must leave exactly four, and each is
        // deleted once checked, so the next call's count starts again from zero.
        int salvos = 0;
        for (const QString& nome : t.arquivos()) {
            if (!nome.contains(u"-csc"_qs))
                continue;
            ++salvos;
            const QByteArray conteudo = lerArquivo(t.teste().pastaDocs() + nome);
            EXPECT_FALSE(conteudo.contains(TOKEN_VELHO.toUtf8())) << nome.toStdString();
            EXPECT_FALSE(conteudo.contains(TOKEN_NOVO.toUtf8())) << nome.toStdString();
            // A saved code is either replaced by eight asterisks or absent altogether, as in query
            // and new requests, which carry no dadosCsc.
            EXPECT_TRUE(conteudo.contains("<codigoCsc>********</codigoCsc>") || !conteudo.contains("<codigoCsc>"))
                << conteudo.constData();
            (void)GravarSaidaTeste(u"register"_qs, QString::fromLatin1(caso).replace(u' ', u'-') + nome.mid(nome.indexOf(u'-')),
                                   conteudo);
            QFile::remove(t.teste().pastaDocs() + nome);
        }
        EXPECT_EQ(salvos, 4);
    };

    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Every field is set again before each call, so each case starts from the same request.
        s.RaizCNPJ = u"11222333"_qs;
        s.indOP = c.op;
        s.idCsc = 1;
        s.codigoCsc = TOKEN_VELHO;
        // Each reply lists both codes whatever the operation, so the checks on the codes below
        // apply to every case.
        responderCSC(t, c.cStat, {{1, TOKEN_VELHO}, {2, TOKEN_NOVO}});
        // Status 460 makes Executar answer false, yet the codes in that reply are still read,
        // since the checks below run for the refused case too.
        EXPECT_EQ(s.Executar(), c.resultado);
        const ScriptedSefaz::Pedido p = t.sefaz().pedidos(CSC).last();
        EXPECT_EQ(p.secao, u"NFCe_AM_H"_qs);
        EXPECT_EQ(p.acao, "http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe/admCscNFCe");
        EXPECT_TRUE(p.mensagem.contains(c.dados)) << p.mensagem.constData();
        // The header, also at layout 4.00.
        EXPECT_TRUE(p.envelope.contains("<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                                        "CscNFCe\"><cUF>13</cUF><versaoDados>1.00</versaoDados></nfeCabecMsg>"))
            << p.envelope.constData();
        // cUF 13 is the code of AM, the configured UF. HeaderElement must be back to its earlier
        // value once the call ends.
        EXPECT_EQ(s.HeaderElement, cabecalhoAntes);
        // The caller gets the real codes.
        ASSERT_EQ(s.retAdmCSCNFCe().dadosCsc.Count(), 2);
        EXPECT_EQ(s.retAdmCSCNFCe().dadosCsc[1].idCsc, 2);
        EXPECT_EQ(s.retAdmCSCNFCe().dadosCsc[1].codigoCsc, TOKEN_NOVO);
        EXPECT_EQ(s.retAdmCSCNFCe().cStat, c.cStat);
        verificarArquivos(c.caso);
    }
    // No log line may carry either code in clear, across all four calls.
    for (const QString& linha : t.logs) {
        EXPECT_FALSE(linha.contains(TOKEN_VELHO)) << linha.toStdString();
        EXPECT_FALSE(linha.contains(TOKEN_NOVO)) << linha.toStdString();
    }
}
