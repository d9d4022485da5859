// Every answer the authority gives about an NF-e reaches its record, through the NF-e list's
// logic (TEventosNotaFiscal, which "Cancelar | F4" and "Inutilizar" call) against the strict
// simulated authority:
// - a cancellation of an NF-e in every situation the list offers "Cancelar | F4" for, rows older
//   versions wrote included (closed by its code alone: no protocol, not marked sent): the
//   authority's 135 is recorded and the sale reads cancelled after its authorisation, its stock
//   and open titles back; never a refusal after the authority acted;
// - the engine failing after the answer (the processed event's or the voiding's file refused: a
//   folder that cannot be made): the answer recorded, the message naming the file and the key;
// - a range voided (102) whose record died, then voided again: the authority's 563 for that range
//   records it, and its single numbers (256) are recorded, nothing written twice.

#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/TClassificacaoErro.h"
#include "core/TSituacaoVenda.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/notafiscal/EmailDocumentoFiscal.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "nfe/transmission/TArquivosConfNFe.h"
#include "nfe/transmission/TConfiguracoesNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "tests/fiscal/notafiscal/NotasEmitidasTeste.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestPki.h"

namespace {

using M = TAutoridadeSimulada::TMudanca;
using S = TSituacaoVenda::TSituacao;

class TodaRespostaGravadaNFeBase : public NotasEmitidasTeste
{
protected:
    TEventosNotaFiscal eventos() { return TEventosNotaFiscal(modulo().FisNFe1(), dm.DBConexao); }
    QString coluna(int venda, const char* nome)
    {
        return valor(QStringLiteral("SELECT %1 FROM VENDAS WHERE CODIGO = :V").arg(QString::fromLatin1(nome)),
                     {{"V", venda}})
            .trimmed();
    }
    QString situacao(int venda)
    {
        return valor(QStringLiteral("SELECT SITUACAO FROM VIEW_VENDAS_SITUACAO WHERE CODIGO = :V"), {{"V", venda}}).trimmed();
    }
    // What "Cancelar | F4" does once the justification is confirmed: the event, then its record;
    // the text the list shows of a failure, or of a file not written (empty: nothing more to tell).
    QString cancelar(int venda)
    {
        try {
            const TDocumentoNFe d = TEventosNotaFiscal::LerDocumento(dm.DBConexao, venda);
            const TRegistroCancelamento r = eventos().EnviarCancelamento(d, QString::fromLatin1(TestPki::CNPJ),
                                                                         QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            (void)TEventosNotaFiscal::AplicarCancelamento(venda, r, {1, 41, QStringLiteral("ANA")});
            return r.FalhaArquivo.isEmpty() ? QString() : TEventosNotaFiscal::TextoEventoNaoGravado(d.NUMERO_NOTAFISCAL, r);
        } catch (const std::exception& e) {
            return TClassificacaoErro::Mensagem(e);
        }
    }
    // "Inutilizar" of series 1: the protocol, or the text shown (the notice, or the refusal).
    QString inutilizar(int inicial, int final)
    {
        try {
            const TConversaSefaz::TInutilizacao feita =
                eventos().InutilizarFaixa(1, QString::fromLatin1(TestPki::CNPJ),
                                          QStringLiteral("NUMERACAO PULADA POR FALHA DO SISTEMA"),
                                          relogio.now().date().year(), 1, inicial, final);
            return feita.Aviso.isEmpty() ? QStringLiteral("102 ") + feita.Protocolo : feita.Aviso;
        } catch (const std::exception& e) {
            return TClassificacaoErro::Mensagem(e);
        }
    }
    int inutilizadas(int de, int ate)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND TIPO_NF = 'NFE' AND "
                                           "NFE_SITUACAOCODIGO = '5' AND NUMERO_NOTAFISCAL BETWEEN :A AND :B"),
                            {{"A", de}, {"B", ate}});
    }
    // The voiding's protocol each voided number's row keeps, in number order ("-" for none).
    QString protocolosInutilizacao(int de, int ate)
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT COALESCE(NFE_PROTOCOLO_INUTILIZACAO, '-') FROM VENDAS WHERE EMPRESA = "
                                             "1 AND TIPO_NF = 'NFE' AND NFE_SITUACAOCODIGO = '5' AND NUMERO_NOTAFISCAL "
                                             "BETWEEN :A AND :B ORDER BY NUMERO_NOTAFISCAL"));
        q.param(QStringLiteral("A")).setInteger(de);
        q.param(QStringLiteral("B")).setInteger(ate);
        QStringList p;
        for (q.open(); !q.eof(); q.next())
            p << q.field(0).asString().trimmed();
        return p.join(u',');
    }
    int voidingsNaAutoridade()
    {
        int n = 0;
        for (const TAutoridadeSimulada::TRegistro& r : autoridade->registros())
            n += r.mudanca == M::Inutilizada ? 1 : 0;
        return n;
    }
    // A folder the engine cannot make: its parent is a plain file.
    QString pastaImpossivel()
    {
        const QString arquivo = FTemp.filePath(QStringLiteral("disco-cheio"));
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        return arquivo + QStringLiteral("/xml");
    }
    QTemporaryDir FTemp;
};

// ---- A cancellation of every row the list offers "Cancelar | F4" for -------------------------

struct CasoCancelavel
{
    const char* nome;
    // The columns an older version (or this one) left on an NF-e issued and authorised.
    QList<QPair<QString, QVariant>> colunas;
    S situacao;
};

class TodaRespostaGravadaNFeCancelamento : public TodaRespostaGravadaNFeBase,
                                          public testing::WithParamInterface<CasoCancelavel>
{
};

TEST_P(TodaRespostaGravadaNFeCancelamento, RegistradaNaSefazGravadaAqui)
{
    const CasoCancelavel& caso = GetParam();
    montarNotas();
    const int v = emitir(701);
    if (!caso.colunas.isEmpty())
        SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
            for (const auto& [nome, valorColuna] : caso.colunas)
                executar(QStringLiteral("UPDATE VENDAS SET %1 = :X WHERE CODIGO = :V").arg(nome),
                         {{"X", valorColuna}, {"V", v}});
        });
    ASSERT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), caso.situacao);
    const Currency antes = estoque();
    EXPECT_EQ(TConversaSefaz::Recusa(dm.DBConexao, v, TConversaSefaz::TPedido::Cancelamento), QString());

    EXPECT_EQ(cancelar(v), QString());
    // The authority's cancellation, recorded: cancelled after its authorisation, its stock and its
    // open title back.
    EXPECT_EQ(registrosDe(chave(v), M::Cancelada), 1);
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CANCELADO"));
    EXPECT_EQ(coluna(v, "CANCELAMENTO_CODIGORETORNO"), QStringLiteral("135"));
    EXPECT_FALSE(coluna(v, "CANCELAMENTO_PROTOCOLO").isEmpty());
    EXPECT_EQ(situacao(v), QStringLiteral("CANCELADA_AUTORIZADA"));
    EXPECT_EQ(estoque(), antes + dinheiro("2"));
    EXPECT_EQ(parcelasAbertas(v), 0);
    // Asked again: refused before anything is sent, in the situation's words.
    EXPECT_TRUE(cancelar(v).contains(QStringLiteral("\"Cancelada depois de autorizada\"")));
    EXPECT_EQ(registrosDe(chave(v), M::Cancelada), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Linhas, TodaRespostaGravadaNFeCancelamento,
    testing::Values(
        CasoCancelavel{"AutorizadaAFechar", {}, S::NFeAutorizadaAFechar},
        CasoCancelavel{"Fechada",
                       {{QStringLiteral("STATUS"), QStringLiteral("FECHADO")}},
                       S::NFeFechada},
        // Closed by its code alone: the authorisation's protocol never stored, not marked sent.
        CasoCancelavel{"FechadaPeloCodigoSemProtocolo",
                       {{QStringLiteral("STATUS"), QStringLiteral("FECHADO")},
                        {QStringLiteral("NFE_PROTOCOLOUSO"), QVariant()},
                        {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO")}},
                       S::NFeFechada},
        CasoCancelavel{"FechadaPeloCodigoTransmitidoNulo",
                       {{QStringLiteral("STATUS"), QStringLiteral("FECHADO")},
                        {QStringLiteral("NFE_PROTOCOLOUSO"), QStringLiteral("")},
                        {QStringLiteral("NFE_TRANSMITIDO"), QVariant()}},
                       S::NFeFechada},
        CasoCancelavel{"AutorizadaPeloCodigoSemProtocolo",
                       {{QStringLiteral("NFE_PROTOCOLOUSO"), QVariant()},
                        {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("NAO")}},
                       S::NFeAutorizadaAFechar}),
    [](const testing::TestParamInfo<CasoCancelavel>& i) { return std::string(i.param.nome); });

// ---- The engine failing after the answer --------------------------------------------------------

struct CasoArquivo
{
    const char* nome;
    bool cancelamento; // else a voiding of numbers 30 to 31
};

class TodaRespostaGravadaNFeArquivo : public TodaRespostaGravadaNFeBase,
                                      public testing::WithParamInterface<CasoArquivo>
{
};

TEST_P(TodaRespostaGravadaNFeArquivo, RespostaGravadaArquivoNomeado)
{
    const CasoArquivo& caso = GetParam();
    montarNotas();
    TArquivosConfNFe& arquivos = modulo().FisNFe1().Configuracoes().Arquivos();
    if (caso.cancelamento) {
        const int v = emitir(702);
        arquivos.setSalvarEvento(true);
        arquivos.setPathEvento(pastaImpossivel());
        const QString texto = cancelar(v);
        // Recorded with the processed event the engine read, the file told apart.
        EXPECT_EQ(registrosDe(chave(v), M::Cancelada), 1);
        EXPECT_EQ(situacao(v), QStringLiteral("CANCELADA_AUTORIZADA"));
        EXPECT_TRUE(coluna(v, "CANCELAMENTO_XML").contains(QStringLiteral("<procEventoNFe")));
        EXPECT_TRUE(texto.contains(QStringLiteral("A SEFAZ registrou o cancelamento da NF-e 000702"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("arquivo XML da resposta não foi salvo"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("\"Email | F9\""))) << texto.toStdString();
    } else {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SERIE = 1, NFE_SEQUENCIA = 40 WHERE EMPRESA = 1"));
        arquivos.setPathInu(pastaImpossivel());
        const QString texto = inutilizar(30, 31);
        EXPECT_EQ(voidingsNaAutoridade(), 1);
        EXPECT_EQ(inutilizadas(30, 31), 2) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("A SEFAZ registrou a inutilização dos números 000030 a 000031 da "
                                                  "série 1")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("arquivo XML da resposta não foi salvo"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("\"Inutilizar\" com a mesma faixa"))) << texto.toStdString();
        // The key it names: the same range again, the file written now, nothing recorded twice.
        arquivos.setPathInu(FTemp.filePath(QStringLiteral("inu")));
        const QString outra = inutilizar(30, 31);
        EXPECT_TRUE(outra.contains(QStringLiteral("já estavam inutilizados (563 - "))) << outra.toStdString();
        EXPECT_FALSE(outra.contains(QStringLiteral("não foi salvo"))) << outra.toStdString();
        EXPECT_EQ(inutilizadas(30, 31), 2);
        EXPECT_FALSE(QDir(FTemp.filePath(QStringLiteral("inu"))).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Pedidos, TodaRespostaGravadaNFeArquivo,
                         testing::Values(CasoArquivo{"Cancelamento", true}, CasoArquivo{"Inutilizacao", false}),
                         [](const testing::TestParamInfo<CasoArquivo>& i) { return std::string(i.param.nome); });

// ---- A range voided, its record killed, voided again ------------------------------------------

struct CasoFaixa
{
    const char* nome;
    bool mesmaFaixa; // voided again as the same range; else number by number
};

class TodaRespostaGravadaNFeFaixa : public TodaRespostaGravadaNFeBase, public testing::WithParamInterface<CasoFaixa>
{
};

TEST_P(TodaRespostaGravadaNFeFaixa, FaixaInutilizadaRegistrada)
{
    montarNotas();
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SERIE = 1, NFE_SEQUENCIA = 40 WHERE EMPRESA = 1"));
    Checkpoint::setHandler([](const QString& passo) {
        if (passo == QLatin1String(RegrasEventosNFe::PassoNumeroInutilizacao))
            throw std::runtime_error("queda simulada");
    });
    EXPECT_TRUE(inutilizar(20, 22).contains(QStringLiteral("não foram registrados")));
    Checkpoint::setHandler({});
    ASSERT_EQ(inutilizadas(20, 22), 0);
    if (GetParam().mesmaFaixa) {
        const QString faixa = inutilizar(20, 22);
        EXPECT_TRUE(faixa.contains(QStringLiteral("já estavam inutilizados (563 - "))) << faixa.toStdString();
        EXPECT_EQ(inutilizadas(20, 22), 3);
    }
    for (int n = 20; n <= 22; ++n) {
        SCOPED_TRACE(n);
        const QString um = inutilizar(n, n);
        EXPECT_TRUE(um.contains(QStringLiteral("já estava inutilizado"))) << um.toStdString();
    }
    EXPECT_EQ(inutilizadas(20, 22), 3);
    // A range reaching past it: which number is voided is not said; nothing recorded, told so.
    const QString alem = inutilizar(22, 23);
    EXPECT_TRUE(alem.contains(QStringLiteral("Código: 256"))) << alem.toStdString();
    EXPECT_TRUE(alem.contains(QStringLiteral("um a um"))) << alem.toStdString();
    EXPECT_EQ(inutilizadas(23, 23), 0);
    EXPECT_EQ(voidingsNaAutoridade(), 1);
    // The 563 for the same range answers its protocol, kept on its numbers; a 256 for one number
    // carries none, and they are recorded without it.
    QString primeira;
    for (const TAutoridadeSimulada::TRegistro& r : autoridade->registros())
        if (r.mudanca == M::Inutilizada)
            primeira = r.nProt;
    const QString esperados = GetParam().mesmaFaixa ? primeira + u',' + primeira + u',' + primeira : QStringLiteral("-,-,-");
    EXPECT_EQ(protocolosInutilizacao(20, 22), esperados);
    // A range voided now keeps the protocol the authority answered on each of its numbers.
    const QString feita = inutilizar(30, 31);
    ASSERT_TRUE(feita.startsWith(QStringLiteral("102 "))) << feita.toStdString();
    const QString protocolo = feita.mid(4);
    ASSERT_FALSE(protocolo.isEmpty());
    EXPECT_EQ(autoridade->registros().last().nProt, protocolo);
    EXPECT_EQ(protocolosInutilizacao(30, 31), protocolo + u',' + protocolo);
}

INSTANTIATE_TEST_SUITE_P(Pedidos, TodaRespostaGravadaNFeFaixa,
                         testing::Values(CasoFaixa{"MesmaFaixa", true}, CasoFaixa{"NumeroANumero", false}),
                         [](const testing::TestParamInfo<CasoFaixa>& i) { return std::string(i.param.nome); });

// A cancelled NF-e whose event the sale no longer holds (cancelled before the sale kept it, or
// after an answer that carried none): "Email | F9" asks the authority's situation for it. With
// the authority out of reach the mail is refused naming that key, nothing sent; the key pressed
// again records the event the query returns and mails it beside the cancelled DANFE.
class TodaRespostaGravadaNFeEmail : public TodaRespostaGravadaNFeBase
{
protected:
    // The attachment named `nome` of a received message, decoded.
    static QByteArray anexoDoEmail(const QByteArray& mensagem, const QByteArray& nome)
    {
        const qsizetype i = mensagem.indexOf(nome);
        if (i < 0)
            return {};
        const qsizetype inicio = mensagem.indexOf("\r\n\r\n", i);
        const qsizetype fim = mensagem.indexOf("\r\n--", inicio);
        if (inicio < 0 || fim < 0)
            return {};
        return QByteArray::fromBase64(mensagem.mid(inicio + 4, fim - inicio - 4).replace("\r\n", ""));
    }
    // What "Email | F9" does for the row: the text it showed last (empty when it showed nothing).
    QString enviarEmail(int venda)
    {
        tela.clear();
        try {
            TFisNFe& nfe = modulo().FisNFe1();
            modulo().SetCertificados();
            EmailDocumentoFiscal::Enviar(dm.DBConexao, venda, nfe, modulo().FisNFeDANFeRL1(),
                                         QStringLiteral("Email | F9"));
        } catch (const std::exception& e) {
            return TClassificacaoErro::Mensagem(e);
        }
        return tela.messages().isEmpty() ? QString() : tela.messages().last().text;
    }
};

TEST_F(TodaRespostaGravadaNFeEmail, CanceladaSemEventoEnviadaPelaTecla)
{
    LocalSmtpServer servidor(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    montarNotas();
    modulo().FisMail1().setCaFile(TestPki::instance().caPem());
    servidor.setCredentials("nfe@loja.com.br", "segredo");
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET EMAIL = 'cliente@exemplo.com.br' WHERE CODIGO = :C"), {{"C", cliente()}});
    empresaColunas({{QStringLiteral("EMAIL_SMTPHOST"), QStringLiteral("127.0.0.1")},
                    {QStringLiteral("EMAIL_SMTPPORTA"), servidor.port()},
                    {QStringLiteral("EMAIL_USUARIO"), QStringLiteral("nfe@loja.com.br")},
                    {QStringLiteral("EMAIL_SENHA"), QStringLiteral("segredo")},
                    {QStringLiteral("EMAIL_SSLTSL"), QStringLiteral("SIM")}});
    const int v = emitir(711);
    ASSERT_EQ(cancelar(v), QString());
    ASSERT_EQ(situacao(v), QStringLiteral("CANCELADA_AUTORIZADA"));
    const QString guardado = coluna(v, "CANCELAMENTO_XML");
    ASSERT_FALSE(guardado.isEmpty());
    // As a version before the sale kept its event left it.
    executar(QStringLiteral("UPDATE VENDAS SET CANCELAMENTO_XML = NULL WHERE CODIGO = :V"), {{"V", v}});

    autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
    const QString recusa = enviarEmail(v);
    autoridade->restabelecer();
    EXPECT_TRUE(recusa.contains(QStringLiteral("não guarda o evento de cancelamento"))) << recusa.toStdString();
    EXPECT_TRUE(recusa.contains(QStringLiteral("Pressione \"Email | F9\" de novo"))) << recusa.toStdString();
    EXPECT_TRUE(servidor.messages().isEmpty());
    EXPECT_EQ(coluna(v, "CANCELAMENTO_XML"), QString());

    // The key the message names: the situation asked, the event recorded and mailed.
    const QString enviado = enviarEmail(v);
    EXPECT_FALSE(enviado.contains(QStringLiteral("não guarda o evento"))) << enviado.toStdString();
    const QString evento = coluna(v, "CANCELAMENTO_XML");
    EXPECT_TRUE(evento.contains(QStringLiteral("procEventoNFe"))) << evento.toStdString();
    EXPECT_TRUE(evento.contains(QStringLiteral("110111"))) << evento.toStdString();
    EXPECT_EQ(situacao(v), QStringLiteral("CANCELADA_AUTORIZADA"));
    ASSERT_EQ(servidor.messages().size(), 1) << enviado.toStdString();
    const QByteArray anexo = anexoDoEmail(servidor.messages().first().data,
                                          (chave(v) + QStringLiteral("-cancelamento-procEventoNFe.xml")).toUtf8());
    EXPECT_EQ(QString::fromUtf8(anexo).trimmed(), evento);
    // Asked once more, nothing is asked or written again: the sale holds its event.
    EXPECT_FALSE(enviarEmail(v).contains(QStringLiteral("não guarda o evento")));
    EXPECT_EQ(coluna(v, "CANCELAMENTO_XML"), evento);
    EXPECT_EQ(servidor.messages().size(), 2);
}

} // namespace
