// The distribution service and the component's four distribution operations against the scripted
// tax authority: the envelope and endpoint, a batch of four documents listed and saved where the
// purchase entry looks for them, the results 137 and 656, the faults that fail a whole batch, and
// the generic send.

#include "nfe/transmission/servicos/distribuicao/TDistribuicaoDFe.h"

#include <optional>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "nfe/model/codes/ConversaoNFeServicos.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TGeralConfNFe.h"
#include "nfe/transmission/servicos/envio/TNFeEnvioWebService.h"
#include "tests/nfe/transmission/servicos/ServicoNFeTeste.h"
#include "tests/support/DistribuicaoDFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TestPki.h"

namespace {

using S = TStatusFisNFe;
using Resposta = ScriptedSefaz::Resposta;

// Service name under which distribution replies are queued and requests recorded.
const QString SERVICO = QStringLiteral("NFeDistribuicaoDFe");
const QString CNPJ = QString::fromLatin1(TestPki::CNPJ);
// Prefix of the message when a batch fails to read; the reader's cause follows it.
const QString FALHA_LEITURA = QStringLiteral("Falha ao ler o retorno da Distribuição DF-e: ");

// Four documents at NSU 101 to 104: an NFe summary, a processed NFe, an event summary and a
// processed event. Each carries the schema name the reply declares for it.
QList<TDocZipTeste> loteDeQuatro()
{
    return {{"101", "resNFe_v1.01.xsd", DocZipTeste(ResNFeTeste())},
            {"102", "procNFe_v4.00.xsd", DocZipTeste(ProcNFeTeste().xml)},
            {"103", "resEvento_v1.01.xsd", DocZipTeste(ResEventoTeste())},
            {"104", "procEventoNFe_v1.00.xsd", DocZipTeste(ProcEventoNFeTeste())}};
}

// Status 138 with ultNSU and maxNSU both at 104, the NSU of the last document in the lot.
QString resposta138(const QList<TDocZipTeste>& lote)
{
    return RetDistDFeIntTeste(138, QStringLiteral("Documento(s) localizado(s)"), QStringLiteral("000000000000104"),
                              QStringLiteral("000000000000104"), lote);
}

// A request as sent, copied to the output folder under the name given and checked against the
// official schema.
void ConferirPedido(const QByteArray& mensagem, const QString& nome)
{
    SCOPED_TRACE(nome.toStdString());
    // The request is written to disk because xmllint reads files. The ASSERT leaves this function
    // early if the copy cannot be written.
    const QString copia = PastaSaidaDistribuicao() + u'/' + nome;
    QFile f(copia);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(mensagem);
    f.close();
    // --noout keeps xmllint from echoing the document, so only its verdict and errors come back.
    const ToolResult valido = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                                                 PastaEsquemasNFe() + QStringLiteral("/distDFeInt_v1.01.xsd"), copia});
    EXPECT_TRUE(valido.ok()) << valido.errors.constData();
}

class Distribuicao : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Called once for the whole suite, before any of its tests runs.
        RegistrarConversoresEventoNFe();
        // Signed once, before any test sets the clock (their engine resets it when done).
        (void)ProcNFeTeste();
        (void)ProcEventoNFeTeste();
    }

    // These accessors are const yet hand out references into t, which is why t is declared
    // mutable.
    [[nodiscard]] TDistribuicaoDFe& dist() const { return t.nfe().WebServices().DistribuicaoDFe(); }
    [[nodiscard]] TArquivosConfNFe& arquivos() const { return t.conf().Arquivos(); }
    [[nodiscard]] QString docs() const { return t.teste().pastaDocs(); }

    // Queues one fixed reply, wrapped in nfeDistDFeInteresseResult. Each call of the service takes
    // one, so a test making four calls queues four.
    void responder(const QString& xml)
    {
        t.sefaz().enfileirar(SERVICO, Resposta::documento(xml.toUtf8(), "nfeDistDFeInteresseResult"));
    }
    // The documents saved under the save folder (the request and reply files left out).
    [[nodiscard]] QStringList documentos() const
    {
        QStringList r;
        // The suffix dist-dfe.xml covers both the -con-dist-dfe.xml and the -dist-dfe.xml files
        // saved for a call.
        for (const QString& a : ArquivosSob(docs()))
            if (!a.endsWith(QStringLiteral("dist-dfe.xml")))
                r.append(a);
        return r;
    }
    // The message the component raised (empty when it raised nothing).
    template <class F>
    QString mensagemDe(F operacao)
    {
        // Only EFisDFeException is caught; any other exception leaves this helper and fails the
        // test.
        try {
            operacao();
        } catch (const EFisDFeException& e) {
            return e.mensagem();
        }
        return {};
    }

    mutable ServicoNFeTeste t;
};

// ---- Envelope and endpoint -------------------------------------------------------------------

TEST_F(Distribuicao, EnvelopeEnderecoEArquivos)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    responder(RetDistDFeIntTeste(137, QStringLiteral("Nenhum documento localizado"), QStringLiteral("000000000000100"),
                                 QStringLiteral("000000000000100")));
    // ultNSU 100 is sent padded to 15 digits, 000000000000100, with cUFAutor 41 and tpAmb 2. The
    // request goes to section NFe_AN_H at version 1.01.
    ASSERT_TRUE(t.nfe().DistribuicaoDFePorUltNSU(41, CNPJ, QStringLiteral("100")));

    const ScriptedSefaz::Pedido p = t.sefaz().pedidos(SERVICO).first();
    EXPECT_EQ(p.secao, QStringLiteral("NFe_AN_H"));
    EXPECT_EQ(p.versao, QStringLiteral("1.01"));
    EXPECT_EQ(p.acao, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse");
    const QByteArray pedido = "<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
                              "<cUFAutor>41</cUFAutor><CNPJ>11222333000181</CNPJ>"
                              "<distNSU><ultNSU>000000000000100</ultNSU></distNSU></distDFeInt>";
    // The envelope is compared whole: it has no soap12:Header, and the message sits inside
    // nfeDadosMsg under nfeDistDFeInteresse.
    EXPECT_EQ(p.envelope,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
              "<soap12:Body><nfeDistDFeInteresse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"
              "<nfeDadosMsg>"
                  + pedido + "</nfeDadosMsg></nfeDistDFeInteresse></soap12:Body></soap12:Envelope>");
    EXPECT_EQ(p.mensagem, pedido);
    ConferirPedido(p.mensagem, QStringLiteral("distDFeInt-ultNSU.xml"));

    // The component reports stDistDFeInt while working and then returns to stIdle.
    EXPECT_EQ(t.estados, (QList<S>{S::stDistDFeInt, S::stIdle}));
    EXPECT_EQ(dist().HeaderElement, QString());
    // Both saved files share the 14-character prefix 20260115103000, taken from the clock in use.
    const QString carimbo = QStringLiteral("20260115103000");
    EXPECT_EQ(t.arquivos(), (QStringList{carimbo + QStringLiteral("-con-dist-dfe.xml"), carimbo + QStringLiteral("-dist-dfe.xml")}));
}

TEST_F(Distribuicao, SemCabecalhoSoapNoLeiaute310)
{
    // Even with layout 3.10 configured, the request stays at version 1.01 and carries no SOAP
    // header.
    t.conf().Geral().setVersaoDF(TnfVersaoDF::ve310);
    responder(RetDistDFeIntTeste(137, QStringLiteral("Nenhum documento localizado"), QStringLiteral("1"), QStringLiteral("1")));
    ASSERT_TRUE(t.nfe().DistribuicaoDFePorNSU(41, CNPJ, QStringLiteral("1")));
    const ScriptedSefaz::Pedido p = t.sefaz().pedidos(SERVICO).first();
    EXPECT_FALSE(p.envelope.contains("Header"));
    EXPECT_EQ(p.versao, QStringLiteral("1.01"));
}

struct CasoModelo
{
    const char* nome;
    TnfModeloDF configurado;
    QString chave;
    QString secao; // empty: the lookup fails for the NFC-e, which has no national section
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const CasoModelo& c, std::ostream* os)
{
    *os << c.nome;
}

class ModeloDoEndereco : public Distribuicao, public ::testing::WithParamInterface<CasoModelo>
{
};

TEST_P(ModeloDoEndereco, PelaChaveOuPelaConfiguracao)
{
    // By key, the section follows the model written in the key, not the configured one. CHAVE55
    // carries 55 right after the 2 + 4 + 14 characters of UF, year-month and CNPJ, so it goes to
    // NFe_AN_H even with NFC-e configured. By NSU, the configured model decides.
    const CasoModelo& c = GetParam();
    t.conf().Geral().setModeloDF(c.configurado);
    responder(RetDistDFeIntTeste(137, QStringLiteral("Nenhum documento localizado"), QStringLiteral("1"), QStringLiteral("1")));
    const QString erro = mensagemDe([&] {
        if (c.chave.isEmpty())
            (void)t.nfe().DistribuicaoDFePorNSU(41, CNPJ, QStringLiteral("1"));
        else
            (void)t.nfe().DistribuicaoDFePorChaveNFe(41, CNPJ, c.chave);
    });
    // With no section, the raised message names the NFCe_AN_H section it looked for, and no
    // request reaches the authority.
    if (c.secao.isEmpty()) {
        EXPECT_TRUE(erro.contains(QStringLiteral("NFCe_AN_H"))) << erro.toStdString();
        EXPECT_EQ(t.sefaz().contagem(SERVICO), 0);
    } else {
        EXPECT_EQ(erro, QString());
        ASSERT_EQ(t.sefaz().contagem(SERVICO), 1);
        EXPECT_EQ(t.sefaz().pedidos(SERVICO).first().secao, c.secao);
    }
}

// The two keys differ only in the model digits, 55 and 65.
const QString CHAVE55 = QStringLiteral("41260111222333000181550010000012341123456780");
const QString CHAVE65 = QStringLiteral("41260111222333000181650010000012341123456780");

INSTANTIATE_TEST_SUITE_P(Modelos, ModeloDoEndereco,
                         ::testing::Values(CasoModelo{"ChaveNFeComNFCeConfigurada", TnfModeloDF::moNFCe, CHAVE55, "NFe_AN_H"},
                                           CasoModelo{"ChaveNFCeComNFeConfigurada", TnfModeloDF::moNFe, CHAVE65, ""},
                                           CasoModelo{"NSUComNFeConfigurada", TnfModeloDF::moNFe, "", "NFe_AN_H"},
                                           CasoModelo{"NSUComNFCeConfigurada", TnfModeloDF::moNFCe, "", ""}),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- The component's operations -----------------------------------------------------------------

TEST_F(Distribuicao, AsQuatroOperacoesPedemUmaConsultaCada)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // Every reply is the same empty 137 answer; only the requests matter here.
    const QString vazio = RetDistDFeIntTeste(137, QStringLiteral("Nenhum documento localizado"), QStringLiteral("7"),
                                             QStringLiteral("7"));
    for (int i = 0; i < 4; ++i)
        responder(vazio);
    // With ultNSU, NSU and key all given, the request carries only consNSU with NSU 6, as the
    // first request check shows. Yet ultNSU and chNFe stay stored on the service.
    EXPECT_TRUE(t.nfe().DistribuicaoDFe(41, CNPJ, QStringLiteral("5"), QStringLiteral("6"), CHAVE55));
    EXPECT_EQ(dist().ultNSU, QStringLiteral("5"));
    EXPECT_EQ(dist().chNFe, CHAVE55);
    // Each narrower operation clears the fields it does not send: by ultNSU clears NSU and chNFe,
    // by NSU clears ultNSU, and by key clears NSU. The formatted CPF 123.456.789-09 is sent as the
    // digits 12345678909.
    EXPECT_TRUE(t.nfe().DistribuicaoDFePorUltNSU(35, QStringLiteral("123.456.789-09"), QStringLiteral("5")));
    EXPECT_TRUE(dist().NSU.isEmpty());
    EXPECT_TRUE(dist().chNFe.isEmpty());
    EXPECT_TRUE(t.nfe().DistribuicaoDFePorNSU(41, CNPJ, QStringLiteral("6")));
    EXPECT_TRUE(dist().ultNSU.isEmpty());
    // The key is given with a space on each side and is sent without them.
    EXPECT_TRUE(t.nfe().DistribuicaoDFePorChaveNFe(41, CNPJ, QStringLiteral(" ") + CHAVE55 + u' '));
    EXPECT_TRUE(dist().NSU.isEmpty());

    const QList<ScriptedSefaz::Pedido> p = t.sefaz().pedidos(SERVICO);
    ASSERT_EQ(p.size(), 4);
    // The single NSU 6 goes padded to 000000000000006 inside consNSU.
    EXPECT_TRUE(p[0].mensagem.endsWith("<CNPJ>11222333000181</CNPJ><consNSU><NSU>000000000000006</NSU></consNSU></distDFeInt>"));
    EXPECT_TRUE(p[1].mensagem.endsWith(
        "<cUFAutor>35</cUFAutor><CPF>12345678909</CPF><distNSU><ultNSU>000000000000005</ultNSU></distNSU></distDFeInt>"));
    EXPECT_TRUE(p[2].mensagem.endsWith("<consNSU><NSU>000000000000006</NSU></consNSU></distDFeInt>"));
    EXPECT_TRUE(p[3].mensagem.endsWith("<consChNFe><chNFe>" + CHAVE55.toUtf8() + "</chNFe></consChNFe></distDFeInt>"));
    ConferirPedido(p[1].mensagem, QStringLiteral("distDFeInt-ultNSU-cpf.xml"));
    ConferirPedido(p[2].mensagem, QStringLiteral("distDFeInt-NSU.xml"));
    ConferirPedido(p[3].mensagem, QStringLiteral("distDFeInt-chNFe.xml"));
}

// ---- A batch of four --------------------------------------------------------------------------

class LoteDeQuatro : public Distribuicao, public ::testing::WithParamInterface<bool>
{
};

TEST_P(LoteDeQuatro, ListadosEGravados)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    // The parameter turns event saving on or off; the two NFe documents are saved either way.
    const bool salvarEvento = GetParam();
    arquivos().setSalvarEvento(salvarEvento);
    responder(resposta138(loteDeQuatro()));
    ASSERT_TRUE(t.nfe().DistribuicaoDFePorUltNSU(41, CNPJ, QStringLiteral("100")));

    const QString chave = ProcNFeTeste().chave;
    const QString resNFe = ChaveResumoTeste() + QStringLiteral("-resNFe.xml");
    const QString nfe = chave + QStringLiteral("-nfe.xml");
    // Event files are named with a six-digit code, then the key, then 01, then the suffix.
    const QString resEvento = QStringLiteral("110111") + ChaveResumoTeste() + QStringLiteral("01-resEventoNFe.xml");
    const QString evento = QStringLiteral("110110") + chave + QStringLiteral("01-procEventoNFe.xml");
    // ListaArqs lists all four names in lot order even when the events are not saved, and NomeArq
    // is the last of them.
    EXPECT_EQ(dist().ListaArqs, (QStringList{docs() + resNFe, docs() + nfe, docs() + resEvento, docs() + evento}));
    EXPECT_EQ(dist().NomeArq, docs() + evento);
    EXPECT_EQ(dist().retDistDFeInt().docZip[1].NomeArq, docs() + nfe);
    EXPECT_EQ(dist().Msg, QStringLiteral("Documento(s) localizado(s)"));

    QStringList esperados{resNFe, nfe};
    if (salvarEvento)
        esperados << resEvento << evento;
    // esperados is sorted so that it matches the order in which documentos() lists the files.
    esperados.sort();
    EXPECT_EQ(documentos(), esperados);

    // Each saved file must pass its schema. For the processed NFe and event, the element named in
    // the third argument is also checked with the component's SSL; the summaries name none.
    ConferirDocumentoSalvo(docs() + resNFe, QStringLiteral("resNFe_v1.01.xsd"), {}, t.nfe().SSL());
    ConferirDocumentoSalvo(docs() + nfe, QStringLiteral("procNFe_v4.00.xsd"), QStringLiteral("infNFe"), t.nfe().SSL());
    if (salvarEvento) {
        ConferirDocumentoSalvo(docs() + resEvento, QStringLiteral("resEvento_v1.01.xsd"), {}, t.nfe().SSL());
        ConferirDocumentoSalvo(docs() + evento, QStringLiteral("procEventoNFe_v1.00.xsd"), QStringLiteral("infEvento"),
                               t.nfe().SSL());
    }

    TNotasFiscais& notas = t.teste().notas();
    // The list is cleared first, so the count proves the saved NFe loads as exactly one note, with
    // the key as its id.
    notas.Clear();
    ASSERT_TRUE(notas.LoadFromFile(docs() + nfe));
    ASSERT_EQ(notas.Count(), 1);
    EXPECT_EQ(notas[0].NumID(), chave);
}

INSTANTIATE_TEST_SUITE_P(SalvarEvento, LoteDeQuatro, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "Ligado" : "Desligado"; });

TEST_F(Distribuicao, LayoutDaEntradaDeCompras)
{
    const QString resposta = resposta138(loteDeQuatro());
    ScopedClock relogio(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    arquivos().setSepararPorCNPJ(true);
    arquivos().setSepararPorAno(true);
    arquivos().setSepararPorMes(true);
    const QString chave = ProcNFeTeste().chave;
    const QString nome = chave + QStringLiteral("-nfe.xml");
    // base/<emitter CNPJ: key 7-20>/20<key 3-4>/<key 5-6>/<key>-nfe.xml
    const QString daChave = chave.mid(6, 14) + QStringLiteral("/20") + chave.mid(2, 2) + u'/' + chave.mid(4, 2) + u'/';
    ASSERT_EQ(daChave, QStringLiteral("11222333000181/2026/01/"));

    // Without EmissaoPathNFe the folder is today's month, where the purchase entry does not look.
    responder(resposta);
    // The clock says March 2026, so without EmissaoPathNFe the NFe lands under 2026/03 although
    // its key is from January.
    ASSERT_TRUE(t.nfe().DistribuicaoDFePorUltNSU(41, CNPJ, QStringLiteral("100")));
    EXPECT_EQ(dist().retDistDFeInt().docZip[1].NomeArq, docs() + QStringLiteral("11222333000181/2026/03/") + nome);

    // With EmissaoPathNFe the folder follows the key's date instead, and the file is actually
    // written there.
    arquivos().setEmissaoPathNFe(true);
    responder(resposta);
    ASSERT_TRUE(t.nfe().DistribuicaoDFePorUltNSU(41, CNPJ, QStringLiteral("100")));
    EXPECT_EQ(dist().retDistDFeInt().docZip[1].NomeArq, docs() + daChave + nome);
    EXPECT_TRUE(QFile::exists(docs() + daChave + nome));
}

// ---- Results ----------------------------------------------------------------------------------

TEST_F(Distribuicao, Resposta137SemDocumentos)
{
    // Executar is called on the service directly, without the component's operations. The answer
    // has no documents, with ultNSU 104 below maxNSU 120.
    responder(RetDistDFeIntTeste(137, QStringLiteral("Nenhum documento localizado"), QStringLiteral("000000000000104"),
                                 QStringLiteral("000000000000120")));
    ASSERT_TRUE(dist().Executar());
    const TRetDistDFeInt& r = dist().retDistDFeInt();
    EXPECT_EQ(r.cStat, 137);
    EXPECT_EQ(r.docZip.Count(), 0);
    EXPECT_EQ(r.ultNSU, QStringLiteral("000000000000104"));
    EXPECT_EQ(r.maxNSU, QStringLiteral("000000000000120"));
    EXPECT_TRUE(dist().ListaArqs.isEmpty());
    // Only two log lines appear: the start marker and a summary of the reply, each field ended by
    // a space and CR LF, with the date as day/month/year.
    EXPECT_EQ(t.logs, (QStringList{QStringLiteral("Inicio TDistribuicaoDFe"),
                                   QStringLiteral("Versão Layout: 1.01 \r\nAmbiente: 2 \r\nVersão Aplicativo: 1.7.6 \r\n"
                                                  "Status Código: 137 \r\nStatus Descrição: Nenhum documento localizado \r\n"
                                                  "Resposta: 10/03/2026 10:15:30 \r\nÚltimo NSU: 000000000000104 \r\n"
                                                  "Máximo NSU: 000000000000120 \r\n")}));
}

TEST_F(Distribuicao, Rejeicao656)
{
    const QString motivo = QStringLiteral("Rejeição: Consumo Indevido (Deve ser aguardado 1 hora para efetuar nova solicitação "
                                          "caso não existam mais documentos a serem pesquisados. Tente após 1 hora)");
    const QString rejeicao = RetDistDFeIntTeste(656, motivo, QStringLiteral("000000000000104"), QStringLiteral("000000000000104"));
    responder(rejeicao);
    // Called directly, a 656 makes Executar answer false and leaves the reason in Msg.
    EXPECT_FALSE(dist().Executar());
    EXPECT_EQ(dist().Msg, motivo);
    EXPECT_EQ(dist().retDistDFeInt().cStat, 656);

    responder(rejeicao);
    t.logs.clear();
    // Through the component, the same rejection raises with the reason, logs it prefixed with
    // ERRO:, and leaves the component idle.
    EXPECT_EQ(mensagemDe([&] { (void)t.nfe().DistribuicaoDFePorUltNSU(41, CNPJ, QStringLiteral("104")); }), motivo);
    EXPECT_EQ(t.logs.last(), QStringLiteral("ERRO: ") + motivo);
    EXPECT_EQ(t.nfe().Status(), S::stIdle);
}

TEST_F(Distribuicao, FalhaInesperadaComOTextoDoServico)
{
    // The reader's folders (by the documents' dates) are made; today's, where the service saves, is
    // a file in the way.
    ScopedClock relogio(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // With per-month folders and the clock at March 2026, the service saves under 202603; a file
    // of that name stops that folder from being made.
    arquivos().setSepararPorMes(true);
    QDir().mkpath(docs());
    QFile bloqueio(docs() + QStringLiteral("202603"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    responder(resposta138(loteDeQuatro()));
    const QString erro = mensagemDe([&] { (void)t.nfe().DistribuicaoDFePorUltNSU(41, CNPJ, QStringLiteral("100")); });
    // The raised text starts with the service's name and the inactive-service notice, and no
    // -nfe.xml is left under the save folder.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("WebService Distribuição de DFe:\r\n- Inativo ou Inoperante tente novamente.\r\n")))
        << erro.toStdString();
    EXPECT_TRUE(documentos().filter(QStringLiteral("-nfe.xml")).isEmpty());
}

TEST_F(Distribuicao, RespostaVaziaNaoEhLida)
{
    // A reply with an empty body is not read and raises a fixed message.
    t.sefaz().enfileirar(SERVICO, Resposta::corpoVazio());
    EXPECT_EQ(mensagemDe([&] { (void)t.nfe().DistribuicaoDFePorUltNSU(41, CNPJ, QStringLiteral("1")); }),
              QStringLiteral("Erro ao obter resposta do webservice."));
}

// ---- Faults that fail the whole batch ------------------------------------------------------------

class FalhaDoLote : public Distribuicao, public ::testing::WithParamInterface<TDocZipDanificadoTeste>
{
};

TEST_P(FalhaDoLote, NadaGravadoENSUNaoAvanca)
{
    // One damaged document at NSU 150 is put third, after the two valid NFe documents.
    const TDocZipDanificadoTeste& c = GetParam();
    arquivos().setSalvarEvento(true);
    QList<TDocZipTeste> lote = loteDeQuatro();
    lote.insert(2, {"150", c.schema, c.conteudo()});
    const QString resposta = resposta138(lote);

    responder(resposta);
    // The whole lot fails: the reader's cause is kept, and Msg prefixes it with FALHA_LEITURA.
    EXPECT_FALSE(dist().Executar());
    EXPECT_EQ(dist().retDistDFeInt().MsgErro(), c.causa);
    EXPECT_EQ(dist().Msg, FALHA_LEITURA + c.causa);
    // No file name is set anywhere, not even for the valid documents read before the damaged one.
    EXPECT_TRUE(dist().ListaArqs.isEmpty());
    EXPECT_TRUE(dist().NomeArq.isEmpty());
    for (int i = 0; i < dist().retDistDFeInt().docZip.Count(); ++i)
        EXPECT_TRUE(dist().retDistDFeInt().docZip[i].NomeArq.isEmpty());

    responder(resposta);
    t.logs.clear();
    // Through the component, the same message is raised and logged with ERRO:, and no document is
    // saved.
    EXPECT_EQ(mensagemDe([&] { (void)t.nfe().DistribuicaoDFePorUltNSU(41, CNPJ, QStringLiteral("100")); }),
              FALHA_LEITURA + c.causa);
    EXPECT_EQ(t.logs.last(), QStringLiteral("ERRO: ") + FALHA_LEITURA + c.causa);
    EXPECT_EQ(documentos(), QStringList());
}

// The damaged cases come from the helper for NSU 000000000000150, each named in gtest's output by
// its nome.
INSTANTIATE_TEST_SUITE_P(Falhas, FalhaDoLote, ::testing::ValuesIn(DocZipsDanificadosTeste(QStringLiteral("000000000000150"))),
                         [](const auto& i) { return std::string(i.param.nome); });

// ---- Reply text that is no key ------------------------------------------------------------------

TEST_F(Distribuicao, TextoQueNaoEhChaveNaoViraArquivo)
{
    arquivos().setSepararPorCNPJ(true);
    QByteArray proc = ProcNFeTeste().xml;
    // The processed NFe's Id is replaced by parent-folder steps, and the summary's key by text
    // ending in /../../x. Neither is a key, so neither may shape a file name.
    proc.replace(("Id=\"NFe" + ProcNFeTeste().chave + u'"').toUtf8(),
                 "Id=\"NFe../../../../../../../../../../../../../../ab\"");
    QByteArray resumo = ResNFeTeste();
    resumo.replace(ChaveResumoTeste().toUtf8(), "41260112345678000195550010000043211/../../x");
    responder(resposta138({{"1", "procNFe_v4.00.xsd", DocZipTeste(proc)}, {"2", "resNFe_v1.01.xsd", DocZipTeste(resumo)}}));
    ASSERT_TRUE(t.nfe().DistribuicaoDFePorUltNSU(41, CNPJ, QStringLiteral("0")));

    EXPECT_TRUE(dist().ListaArqs.isEmpty());
    EXPECT_TRUE(dist().NomeArq.isEmpty());
    // The document's XML is still read; only its saving is left out.
    EXPECT_FALSE(dist().retDistDFeInt().docZip[0].XML.isEmpty());
    EXPECT_EQ(documentos(), QStringList());
    // Nothing outside the save folder either.
    for (const QString& a : ArquivosSob(t.teste().raiz().path()))
        EXPECT_TRUE(a.startsWith(QStringLiteral("Docs/")) || !a.endsWith(QStringLiteral(".xml"))) << a.toStdString();
}

// ---- Generic send -----------------------------------------------------------------------------

TEST_F(Distribuicao, EnvioGenerico)
{
    // The generic send posts XMLEnvio, as given, to URLEnvio.
    TNFeEnvioWebService& envio = t.nfe().WebServices().EnvioWebService();
    const QString mensagem = QStringLiteral("<consStatServ versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                            "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
    const QByteArray retorno = RetConsStatServTeste{}.xml();
    t.sefaz().enfileirar(QStringLiteral("NfeStatusServico"), Resposta::documento(retorno));

    envio.XMLEnvio = mensagem;
    // The URL is the one the table holds for NFe_SP_H and the 4.00 status service.
    envio.URLEnvio = t.teste().tabela().url(QStringLiteral("NFe_SP_H"), QStringLiteral("NfeStatusServico_4.00"));
    envio.SoapAction = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
    // SoapActionEnvio is set to a different value, yet the action sent is SoapAction, as checked
    // below.
    envio.SoapActionEnvio = QStringLiteral("acao-que-nao-vai");
    ASSERT_TRUE(envio.Executar());

    const ScriptedSefaz::Pedido p = t.sefaz().pedidos(QStringLiteral("NfeStatusServico")).first();
    EXPECT_EQ(p.mensagem, mensagem.toUtf8());
    EXPECT_EQ(p.acao, envio.SoapAction.toUtf8());
    EXPECT_TRUE(p.envelope.contains("<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"));
    EXPECT_EQ(envio.Versao, QStringLiteral("4.00"));
    // RetWS keeps the nfeResultMsg wrapper around the service's retConsStatServ.
    EXPECT_TRUE(envio.RetWS.startsWith(QStringLiteral("<nfeResultMsg"))) << envio.RetWS.toStdString();
    EXPECT_TRUE(envio.RetWS.contains(QString::fromUtf8(retorno.mid(retorno.indexOf("<retConsStatServ")))));
    // The generic send saves no file and changes no component status.
    EXPECT_EQ(t.arquivos(), QStringList());
    EXPECT_EQ(t.estados, QList<S>());

    envio.SoapAction.clear();
    // With SoapAction empty, the send raises before any request goes out, so the count stays at
    // the one from before.
    EXPECT_EQ(mensagemDe([&] { (void)envio.Executar(); }), QStringLiteral("SoapAction não definido para: TNFeEnvioWebService"));
    EXPECT_EQ(t.sefaz().contagem(QStringLiteral("NfeStatusServico")), 1);
}

} // namespace
