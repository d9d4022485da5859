// The situation query and the component operations built on it: the key check, the result of
// each code, a loaded document getting its protocol back (also after a duplicate refusal), the
// cancelled document, the events saved, Consultar, Cancelamento and the cancellation's protocol
// looked up by EnviarEvento.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "nfe/model/TNFe.h"
#include "nfe/transmission/EFisNFeException.h"
#include "nfe/transmission/TGeralConfNFe.h"
#include "nfe/transmission/evento/TEventoNFe.h"
#include "nfe/transmission/servicos/consulta/TNFeConsulta.h"
#include "nfe/transmission/servicos/evento/TNFeEnvEvento.h"
#include "tests/nfe/transmission/servicos/autorizacao/AutorizacaoTeste.h"
#include "tests/support/DistribuicaoDFeTeste.h"
#include "tests/support/EventosNFeTeste.h"
#include "tests/support/RecordingDanfe.h"
#include "tests/support/RespostasDoPedidoTeste.h"
#include "tests/support/TestPki.h"

namespace {

using Resposta = ScriptedSefaz::Resposta;
using namespace RespostasAutorizacaoTeste;
using T = AutorizacaoTeste;

TDocumentoEnviado documentoDe(NotaFiscal& nota)
{
    return {nota.NumID(), nota.NFe().signature.DigestValue};
}

void responderSituacao(T& t, const QString& xml)
{
    t.sefaz().enfileirar(T::SITUACAO, Resposta::documento(xml.toUtf8()));
}

// Every file under the folder, relative to it.
QStringList arquivosSob(const QString& pasta)
{
    return ArquivosSob(pasta);
}

} // namespace

TEST(TNFeConsulta, ChaveInvalidaAntesDeQualquerPedido)
{
    T t;
    const QString chave = EventosNFeTeste::Chave(41);
    QString errada = chave;
    errada[43] = errada[43] == u'0' ? u'1' : u'0';
    EXPECT_EQ(T::falha([&] { (void)t.nfe().Consultar(u"NFe "_qs + errada); }),
              u"Chave \"NFe "_qs + errada + u"\" inválida."_qs);
    EXPECT_TRUE(t.sefaz().pedidos().isEmpty());
    TNFeConsulta& consulta = t.nfe().WebServices().Consulta();
    consulta.setNFeChave(u"NFe"_qs + chave);
    EXPECT_EQ(consulta.NFeChave(), chave);
}

// Authorised and cancelled codes are true, the others false; the request and files.
TEST(TNFeConsulta, ResultadoPorCodigo)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const QString chave = EventosNFeTeste::Chave(41);
    for (const auto& [cStat, esperado] : QList<std::pair<int, bool>> {
             {100, true}, {150, true}, {101, true}, {135, true}, {151, true}, {155, true}, {217, false}}) {
        SCOPED_TRACE(cStat);
        T t;
        responderSituacao(t, RetConsSitNFe({chave, u"AAAA"_qs}, cStat, cStat == 217 ? 0 : 100));
        TNFeConsulta& consulta = t.nfe().WebServices().Consulta();
        consulta.setNFeChave(chave);
        EXPECT_EQ(consulta.Executar(), esperado);
        EXPECT_EQ(consulta.cStat, cStat);
        EXPECT_EQ(consulta.XMotivo, MotivoPadrao(cStat));
        // The reader takes the protocol only with the document's own situation codes.
        EXPECT_EQ(consulta.Protocolo, cStat == 217 || cStat == 135 ? QString() : u"141260000000001"_qs);
        const ScriptedSefaz::Pedido p = t.sefaz().pedidos(T::SITUACAO).first();
        EXPECT_EQ(p.mensagem, ("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                               "<xServ>CONSULTAR</xServ><chNFe>"
                               + chave + u"</chNFe></consSitNFe>"_qs).toUtf8());
        EXPECT_TRUE(p.acao.endsWith("/nfeConsultaNF")) << p.acao.constData();
        EXPECT_TRUE(p.secao.startsWith(u"NFe_PR"_qs)) << p.secao.toStdString();
        EXPECT_TRUE(t.arquivos().contains(chave + u"-ped-sit.xml"_qs));
        EXPECT_TRUE(t.arquivos().contains(chave + u"-sit.xml"_qs));
        if (cStat == 100) {
            T::conferirEsquema(T::salvarPedido(u"consSitNFe.xml"_qs, p.mensagem), u"consSitNFe_v4.00.xsd"_qs);
        }
    }
}

// A loaded document gets the protocol (single quotes made double) and its nfeProc, saved.
TEST(TNFeConsulta, DocumentoCarregadoRecebeOProtocolo)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
    nota.Assinar();
    QString resposta = RetConsSitNFe(documentoDe(nota), 100);
    resposta.replace(u"<protNFe versao=\"4.00\"><infProt Id=\"ID141260000000001\">"_qs,
                     u"<protNFe versao='4.00'><infProt Id='ID141260000000001'>"_qs);
    responderSituacao(t, resposta);

    EXPECT_TRUE(t.nfe().Consultar());
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(nota.NFe().procNFe.nProt, u"141260000000001"_qs);
    EXPECT_TRUE(nota.XMLOriginal().contains(u"<protNFe versao=\"4.00\"><infProt Id=\"ID141260000000001\">"));
    ASSERT_TRUE(QFile::exists(nota.NomeArq()));
    ConferirDocumentoSalvo(nota.NomeArq(), QStringLiteral("procNFe_v4.00.xsd"), QStringLiteral("infNFe"), t.nfe().SSL());
}

// A cancelled document: with AtualizarXMLCancelado off its nfeProc stays and procNFe reads 101;
// on, the XML is written again with the cancellation's data.
TEST(TNFeConsulta, DocumentoCancelado)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    for (const bool atualizar : {false, true}) {
        SCOPED_TRACE(atualizar ? "atualiza" : "mantém");
        T t;
        t.conf().Geral().setAtualizarXMLCancelado(atualizar);
        NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
        nota.Assinar();
        responderSituacao(t, RetConsSitNFe(documentoDe(nota), 100));
        (void)t.nfe().Consultar();
        ASSERT_TRUE(nota.Confirmada());
        const QString autorizado = nota.XMLOriginal();

        responderSituacao(t, RetConsSitNFe(documentoDe(nota), 101, 101, u"141260000000077"_qs));
        EXPECT_TRUE(t.nfe().Consultar());
        EXPECT_EQ(nota.cStat(), 101);
        EXPECT_TRUE(nota.Cancelada());
        if (atualizar) {
            EXPECT_NE(nota.XMLOriginal(), autorizado);
            EXPECT_EQ(nota.NFe().procNFe.nProt, u"141260000000077"_qs);
            EXPECT_TRUE(nota.XMLOriginal().contains(u"<cStat>101</cStat>"));
        } else {
            EXPECT_EQ(nota.XMLOriginal(), autorizado);
        }
    }
}

// An answer with the authorisation and a cancellation event: the event's protocol, NFeDFe saved,
// the event saved with ExtrairEventos.
TEST(TNFeConsulta, EventoDeCancelamento)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    t.conf().Arquivos().setSalvarEvento(true);
    NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
    nota.Assinar();
    const QString evento = ProcEventoCancelamento(nota.NumID(), u"141260000000555"_qs, t.nfe().SSL());
    responderSituacao(t, RetConsSitNFe(documentoDe(nota), 101, 100, u"141260000000001"_qs, {evento}));

    EXPECT_TRUE(t.nfe().Consultar({}, true));
    TNFeConsulta& consulta = t.nfe().WebServices().Consulta();
    EXPECT_EQ(consulta.Protocolo, u"141260000000555"_qs);
    EXPECT_EQ(consulta.procEventoNFe().Count(), 1);
    EXPECT_TRUE(consulta.RetNFeDFe.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFeDFe><procNFe versao=\"4.00\"><NFe"));
    const QStringList arquivos = arquivosSob(t.teste().pastaDocs());
    EXPECT_TRUE(std::any_of(arquivos.begin(), arquivos.end(),
                            [&](const QString& a) { return a.endsWith(nota.NumID() + u"-NFeDFe.xml"_qs); }))
        << arquivos.join(u' ').toStdString();
    EXPECT_TRUE(std::any_of(arquivos.begin(), arquivos.end(), [&](const QString& a) {
        return a.endsWith(u"110111"_qs + nota.NumID() + u"01-procEventoNFe.xml"_qs);
    })) << arquivos.join(u' ').toStdString();
}

// No document loaded: only the events, each in its own file named by the 52 digits of its id,
// or by the time stamp when the id is something else; a text without a closing tag ends.
TEST(TNFeConsulta, SoOsEventosSemDocumento)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    t.conf().Arquivos().setSalvarEvento(true);
    const QString chave = EventosNFeTeste::Chave(41, 55, 1, 77, QString::fromLatin1(TestPki::CNPJ));
    const QString valido = ProcEventoCancelamento(chave, u"141260000000555"_qs, t.nfe().SSL());
    const QString estranho = ProcEventoCancelamento(chave, u"141260000000556"_qs, t.nfe().SSL(),
                                                    u"ID../../../../tmp/x1234567890123456789012345678901234567890123"_qs);
    responderSituacao(t, RetConsSitNFe({chave, u"AAAA"_qs}, 101, 100, u"141260000000001"_qs, {valido, estranho}));

    EXPECT_TRUE(t.nfe().Consultar(chave, true));
    const QString pasta = t.conf().Arquivos().GetPathEvento(TFisTipoEvento::teCancelamento, QString::fromLatin1(TestPki::CNPJ), {},
                                                            TDateTime::fromDate(QDate(2025, 3, 15)));
    const QStringList eventos = QDir(pasta).entryList({u"*-procEventoNFe.xml"_qs}, QDir::Files, QDir::Name);
    ASSERT_EQ(eventos.size(), 2) << pasta.toStdString() << ": " << eventos.join(u' ').toStdString();
    EXPECT_EQ(eventos.at(0), u"110111"_qs + chave + u"01-procEventoNFe.xml"_qs);
    EXPECT_TRUE(QRegularExpression(u"^[0-9]{14}-procEventoNFe\\.xml$"_qs).match(eventos.at(1)).hasMatch())
        << eventos.at(1).toStdString();
    ConferirDocumentoSalvo(pasta + u'/' + eventos.at(0), u"procEventoNFe_v1.00.xsd"_qs, u"infEvento"_qs, t.nfe().SSL());
    // Nothing beside the events and the request and reply of the query.
    for (const QString& a : arquivosSob(t.teste().pastaDocs()))
        EXPECT_TRUE(a.endsWith(u"-procEventoNFe.xml"_qs) || a.endsWith(u"-sit.xml"_qs)) << a.toStdString();

    // A reply cut short after an event's start: nothing more, no endless loop.
    T cortado;
    cortado.conf().Arquivos().setSalvarEvento(true);
    responderSituacao(cortado, RetConsSitNFe({chave, u"AAAA"_qs}, 101, 100, u"141260000000001"_qs,
                                             {u"<procEventoNFe versao=\"1.00\"><evento/>"_qs}));
    EXPECT_TRUE(cortado.nfe().Consultar(chave, true));
}

// The duplicate road: the batch refused as a duplicate, the situation query gives the protocol.
TEST(TNFeConsulta, DuplicidadeResolvidaPelaConsulta)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
    t.responderLote([](const QString& lote) { return RetEnviNFeSincrono(lote, 204); });
    EXPECT_EQ(T::falha([&] { (void)t.nfe().Enviar(3, false, true); }), MotivoPadrao(204));
    EXPECT_FALSE(nota.Confirmada());

    responderSituacao(t, RetConsSitNFe(documentoDe(nota), 100));
    EXPECT_TRUE(t.nfe().Consultar());
    EXPECT_TRUE(nota.Confirmada());
    ConferirDocumentoSalvo(nota.NomeArq(), QStringLiteral("procNFe_v4.00.xsd"), QStringLiteral("infNFe"), t.nfe().SSL());
}

// Consultar: its message without documents or key, a key empties the collection, the loaded
// documents in order, true after 217.
TEST(TFisNFeAutorizacao, Consultar)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    EXPECT_EQ(T::falha([&] { (void)t.nfe().Consultar(); }), u"ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"_qs);

    QList<NotaFiscal*> notas;
    for (int i = 1; i <= 3; ++i) {
        notas.append(&t.adicionar(PreencherNFeSimples, i));
        notas.last()->Assinar();
    }
    for (NotaFiscal* n : notas)
        responderSituacao(t, RetConsSitNFe(documentoDe(*n), 217, 0));
    EXPECT_TRUE(t.nfe().Consultar());
    const QList<ScriptedSefaz::Pedido> pedidos = t.sefaz().pedidos(T::SITUACAO);
    ASSERT_EQ(pedidos.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pedidos.at(i).mensagem.contains(notas.at(i)->NumID().toUtf8())) << i;
    EXPECT_EQ(t.nfe().WebServices().Consulta().cStat, 217);

    responderSituacao(t, RetConsSitNFe(documentoDe(*notas.first()), 100));
    EXPECT_TRUE(t.nfe().Consultar(notas.first()->NumID()));
    EXPECT_EQ(t.teste().notas().Count(), 0);
}

// Enviar prints only the confirmed documents.
TEST(TFisNFeAutorizacao, ImprimeSoAsConfirmadas)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    RecordingDanfe danfe(t.teste().raiz().file(u"pdf"_qs));
    t.nfe().setDANFE(&danfe);
    NotaFiscal& autorizada = t.adicionar(PreencherNFeSimples, 1);
    t.adicionar(PreencherNFeSimples, 2);
    t.responderLote([](const QString&) { return RetEnviNFe(103); });
    t.responderRecibo(104, {Protocolo(100), Protocolo(110)});
    EXPECT_TRUE(t.nfe().Enviar(1, true));
    ASSERT_EQ(danfe.calls().size(), 1);
    EXPECT_EQ(danfe.calls().first().key, autorizada.NumID());
    t.nfe().setDANFE(nullptr);
}

// Cancelamento queries the situation and sends one cancellation with the queried protocol; a
// failure of the event's transport keeps its own message.
TEST(TFisNFeAutorizacao, Cancelamento)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    EXPECT_EQ(T::falha([&] { (void)t.nfe().Cancelamento(u"Cancelada a pedido do cliente"_qs, 1); }),
              u"ERRO: Nenhuma Nota Fiscal Eletrônica Informada!"_qs);
    NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
    nota.Assinar();
    responderSituacao(t, RetConsSitNFe(documentoDe(nota), 100, 100, u"141260000000321"_qs));
    t.sefaz().enfileirar(u"RecepcaoEvento"_qs, Resposta::gerada([](const ScriptedSefaz::Pedido& p) {
        return RespostasDoPedidoTeste::RetEnvEvento(QString::fromUtf8(p.mensagem), 128).toUtf8();
    }));
    EXPECT_TRUE(t.nfe().Cancelamento(u"Cancelada a pedido do cliente"_qs, 77));
    const QList<ScriptedSefaz::Pedido> eventos = t.sefaz().pedidos(u"RecepcaoEvento"_qs);
    ASSERT_EQ(eventos.size(), 1);
    EXPECT_EQ(eventos.first().mensagem.count("<evento "), 1);
    EXPECT_TRUE(eventos.first().mensagem.contains("<tpEvento>110111</tpEvento>"));
    EXPECT_TRUE(eventos.first().mensagem.contains("<nProt>141260000000321</nProt>"));
    EXPECT_TRUE(eventos.first().mensagem.contains("<idLote>77</idLote>"));
    EXPECT_EQ(t.nfe().EventoNFe().Evento[0].RetInfEvento.cStat, 135);

    responderSituacao(t, RetConsSitNFe(documentoDe(nota), 100, 100, u"141260000000321"_qs));
    t.sefaz().enfileirar(u"RecepcaoEvento"_qs, Resposta::falhaSoap(u"Servidor ocupado"_qs));
    const QString falha = T::falha([&] { (void)t.nfe().Cancelamento(u"Cancelada a pedido do cliente"_qs, 78); });
    EXPECT_TRUE(falha.startsWith(u"Erro HTTP 500 em "_qs)) << falha.toStdString();
}

// EnviarEvento: a cancellation of a loaded document without protocol takes the situation's.
TEST(TFisNFeAutorizacao, CancelamentoSemProtocoloConsultaASituacao)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    T t;
    NotaFiscal& nota = t.adicionar(PreencherNFeSimples);
    nota.Assinar();
    TInfEvento& evento = t.nfe().EventoNFe().Evento.New().InfEvento;
    EventosNFeTeste::Preencher(evento, TFisTipoEvento::teCancelamento, nota.NumID());
    evento.detEvento.nProt.clear();
    responderSituacao(t, RetConsSitNFe(documentoDe(nota), 100, 100, u"141260000000444"_qs));
    t.sefaz().enfileirar(u"RecepcaoEvento"_qs, Resposta::gerada([](const ScriptedSefaz::Pedido& p) {
        return RespostasDoPedidoTeste::RetEnvEvento(QString::fromUtf8(p.mensagem), 128).toUtf8();
    }));
    EXPECT_TRUE(t.nfe().EnviarEvento(5));
    EXPECT_EQ(t.sefaz().contagem(T::SITUACAO), 1);
    EXPECT_TRUE(t.sefaz().pedidos(u"RecepcaoEvento"_qs).first().mensagem.contains("<nProt>141260000000444</nProt>"));
}
