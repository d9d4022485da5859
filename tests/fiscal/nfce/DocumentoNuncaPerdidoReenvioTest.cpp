// The lists resend as the counter re-issues. A document written ahead at the sale screen seven
// minutes before (the authority's clock: the real authority refuses an on-line NFC-e issued more
// than five minutes before it arrives) whose sale is still open there is the counter's: the lists
// refuse it, send nothing and leave the row and its file as they stand. An off-line document is
// sent as stored. And a restored sale whose off-line document was written but never printed gets
// it built again (same number and key, contingency) when the sale changed since.

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/TTransicaoVenda.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/nfce/TReconstrucaoNFCe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/Query.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;

class DocumentoNuncaPerdidoReenvio : public BalcaoNFCe
{
protected:
    // The first text of an element of the file.
    static QString elemento(const QString& arquivo, const QString& nome)
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QRegularExpression r(QStringLiteral("<%1>([^<]*)</%1>").arg(nome));
        return r.match(QString::fromUtf8(f.readAll())).captured(1);
    }
};

// The rebuild of a stored NFC-e asks the sale's situation under its row's lock before it builds
// anything: a sale an older version (or another terminal) left where its document may not be sent
// is refused in its situation's words, its file and row as they were.
TEST_F(DocumentoNuncaPerdidoReenvio, TodaRespostaGravadaReconstrucaoPelaSituacao)
{
    using S = TSituacaoVenda::TSituacao;
    prepararBalcao();
    RecordingPresenter apresentador;
    int v = 0;
    {
        Tela caixa(dm);
        v = vender(caixa, QStringLiteral("2"), [] { TTelaVendaTeste::ApontarInternet(0); });
        ASSERT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
    }
    apontarInternet();
    const QString arquivo = coluna(v, "NFE_ARQUIVO");
    const auto conteudo = [&arquivo] {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray gravado = conteudo();
    ASSERT_FALSE(gravado.isEmpty());
    const auto levarComoAntiga = [&](const SituacaoDeTeste::TColunas& colunas) {
        Connection antiga;
        antiga.open(dm.DBConexao.params());
        SituacaoDeTeste::ComoVersaoAntiga(antiga, [&] {
            for (const TTransicaoVenda::TColuna& c : colunas) {
                Query q(antiga, QStringLiteral("UPDATE VENDAS SET ") + c.Nome + QStringLiteral(" = :VALOR WHERE CODIGO = :V"));
                if (c.Valor.isValid())
                    q.param(QStringLiteral("VALOR")).setString(c.Valor.toString());
                else
                    q.param(QStringLiteral("VALOR")).setNull();
                q.param(QStringLiteral("V")).setInteger(v);
                q.execute();
            }
        });
        antiga.close();
    };
    const auto reconstruir = [&]() -> QString {
        TFisNFe& motor = modulo().FisNFe1();
        motor.NotasFiscais().Clear();
        motor.NotasFiscais().LoadFromFile(arquivo);
        try {
            TReconstrucaoNFCe::Reconstruir(motor, v, arquivo);
        } catch (const std::exception& e) {
            motor.NotasFiscais().Clear();
            return QString::fromUtf8(e.what());
        }
        motor.NotasFiscais().Clear();
        return {};
    };

    for (const S situacao : {S::NFCeAutorizada, S::Denegada, S::CanceladaAutorizada, S::Inutilizada,
                             S::NFCeEnviadaSemResposta, S::Outra}) {
        const TSituacaoVenda::TRespostas& r = TSituacaoVenda::Respostas(situacao);
        SCOPED_TRACE(r.Codigo);
        levarComoAntiga(SituacaoDeTeste::Linha(situacao));
        const QString chave = coluna(v, "NFE_CHAVEACESSO");
        const QString recusa = reconstruir();
        EXPECT_TRUE(recusa.contains(QStringLiteral("A venda %1 está na situação \"%2\"")
                                        .arg(v)
                                        .arg(QString::fromUtf8(r.Descricao))))
            << recusa.toStdString();
        EXPECT_EQ(conteudo(), gravado);
        EXPECT_EQ(coluna(v, "NFE_ARQUIVO"), arquivo);
        EXPECT_EQ(coluna(v, "NFE_CHAVEACESSO"), chave);
    }
}

} // namespace

TEST_F(DocumentoNuncaPerdidoReenvio, SeteMinutosDepoisAListaPerguntaAntes)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    const struct
    {
        const char* nome;
        std::function<void(DocumentoNuncaPerdidoReenvio&)> antes;  // before F5
        std::function<void(DocumentoNuncaPerdidoReenvio&)> depois; // before the resend
        bool offline;
        bool resultado;
        int livro;             // the ledger's cStat for the key; 0 none
        int autorizacoes;      // authorisation requests the resend made
        const char* status;
        const char* codigo;
    } casos[] = {
        // A sale still open at the counter is the counter's: the list refuses it, sends nothing
        // and leaves the row as it is (the counter re-issues it, or settles it on F6).
        {"gravada e não enviada", [](auto&) { quedaEm("nfce.escrita.gravada"); }, {}, false, false, 0, 0, "ABERTO",
         "G"},
        {"autorizada e a resposta perdida", [](auto&) { quedaEm("nfce.envio.respondido"); }, {}, false, false, 100, 0,
         "ABERTO", "G"},
        {"denegada e a resposta perdida",
         [](auto& t) {
             t.autoridade->roteirizarProximos(301, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente"));
             quedaEm("nfce.envio.respondido");
         },
         {}, false, false, 301, 0, "ABERTO", "G"},
        {"sem resposta", [](auto&) { quedaEm("nfce.escrita.gravada"); },
         [](auto& t) { t.autoridade->queda(Q::ConexaoRecusada); }, false, false, 0, 0, "ABERTO", "G"},
        {"off-line", [](auto&) { TTelaVendaTeste::ApontarInternet(0); }, [](auto& t) { t.apontarInternet(); }, true,
         true, 150, 1, "TRANSMITIDO", "150"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        apresentador.clear();
        int v = 0;
        {
            Tela caixa(dm);
            v = vender(caixa, QStringLiteral("2"), [&] { caso.antes(*this); });
            EXPECT_EQ(ultimaConclusao, caso.offline) << mensagens(apresentador).toStdString();
        }
        const QString chave = coluna(v, "NFE_CHAVEACESSO");
        const QString arquivo = coluna(v, "NFE_ARQUIVO");
        ASSERT_EQ(chave.size(), 44);
        const QString digest = elemento(arquivo, QStringLiteral("DigestValue"));
        const QString emissao = elemento(arquivo, QStringLiteral("dhEmi"));
        const QString gravado = [&] {
            QFile f(arquivo);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }();
        relogio.advanceSecs(7 * 60);
        if (caso.depois)
            caso.depois(*this);
        const int autorizacoesAntes = [&] {
            int n = 0;
            for (const auto& r : autoridade->registros())
                n += r.mudanca == TAutoridadeSimulada::TMudanca::Autorizada ? 1 : 0;
            return n;
        }();

        TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
        const auto venda = TVendaNFCe::Ler(v);
        ASSERT_TRUE(venda.has_value());
        bool resultado = false;
        try {
            resultado = lista.Reenviar(*venda);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        autoridade->restabelecer();
        EXPECT_EQ(resultado, caso.resultado) << mensagens(apresentador).toStdString();

        const auto doc = autoridade->documento(chave);
        EXPECT_EQ(doc ? doc->cStat : 0, caso.livro);
        EXPECT_EQ(coluna(v, "NFE_CHAVEACESSO"), chave) << "the key changed";
        EXPECT_EQ(coluna(v, "STATUS"), QString::fromUtf8(caso.status));
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QString::fromUtf8(caso.codigo));
        int autorizacoes = 0;
        for (const auto& r : autoridade->registros())
            autorizacoes += r.mudanca == TAutoridadeSimulada::TMudanca::Autorizada ? 1 : 0;
        EXPECT_EQ(autorizacoes - autorizacoesAntes, caso.autorizacoes);
        if (caso.livro == 100 && caso.autorizacoes == 1) {
            // Built again: issued now, same number and key.
            EXPECT_NE(elemento(arquivo, QStringLiteral("dhEmi")), emissao);
        }
        if (caso.offline) {
            // Sent as it was stored.
            EXPECT_EQ(doc->digVal, digest);
            EXPECT_EQ(elemento(arquivo, QStringLiteral("dhEmi")), emissao);
        }
        if (!caso.resultado && caso.livro == 0) {
            // Left as it stands.
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(f.readAll()), gravado);
        }
        conferirLedger();
        // A sale still open at the counter is given up there, as the cashier would.
        if (coluna(v, "STATUS") == u"ABERTO")
            desistir(v, caso.livro == 100);
    }
}

TEST_F(DocumentoNuncaPerdidoReenvio, RestauradaOffLineAlteradaRefazAntesDeImprimir)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    const struct
    {
        const char* nome;
        bool alterar;
    } casos[] = {{"inalterada", false}, {"com mais um item", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        int v = 0;
        {
            // Off-line at F5; the program dies once the document is written, before it is printed.
            Tela caixa(dm);
            v = vender(caixa, QStringLiteral("2"), [] {
                TTelaVendaTeste::ApontarInternet(0);
                quedaEm("nfce.escrita.gravada");
            });
            ASSERT_FALSE(ultimaConclusao);
        }
        apontarInternet();
        const QString arquivo = coluna(v, "NFE_ARQUIVO");
        const QString chave = coluna(v, "NFE_CHAVEACESSO");
        ASSERT_EQ(chave.mid(34, 1), QStringLiteral("9"));
        const QString emissao = elemento(arquivo, QStringLiteral("dhEmi"));
        const QString numero = elemento(arquivo, QStringLiteral("nNF"));
        const QString codigo = elemento(arquivo, QStringLiteral("cNF"));
        relogio.advanceSecs(60);
        {
            // The next screen restores it ("Sim"), maybe adds an item, and F5 pays it again.
            Tela caixa(dm);
            apresentador.answer(true);
            caixa.logica.NovaVenda();
            ASSERT_EQ(caixa.logica.VendaID(), v);
            if (caso.alterar)
                adicionar(caixa, QStringLiteral("1"));
            EXPECT_TRUE(caixa.logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
        }
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
        EXPECT_EQ(coluna(v, "NFE_CHAVEACESSO"), chave);
        const QString documento = coluna(v, "NFE_ARQUIVO");
        EXPECT_EQ(elemento(documento, QStringLiteral("nNF")), numero);
        EXPECT_EQ(elemento(documento, QStringLiteral("cNF")), codigo);
        EXPECT_EQ(elemento(documento, QStringLiteral("tpEmis")), QStringLiteral("9"));
        EXPECT_EQ(elemento(documento, QStringLiteral("vNF")), caso.alterar ? QStringLiteral("31.50") : QStringLiteral("21.00"));
        EXPECT_EQ(elemento(documento, QStringLiteral("dhEmi")) != emissao, caso.alterar);
        // The printout is the document stored.
        const QByteArray impresso = impressora().waitForJob();
        EXPECT_FALSE(impresso.isEmpty());
        // The list sends it as stored; the authority takes it.
        modulo().SetCertificados();
        TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
        EXPECT_TRUE(lista.Reenviar(*TVendaNFCe::Ler(v))) << mensagens(apresentador).toStdString();
        const auto doc = autoridade->documento(chave);
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->cStat, 150);
        EXPECT_TRUE(doc->xml.contains(QStringLiteral("<vNF>%1</vNF>").arg(caso.alterar ? QStringLiteral("31.50")
                                                                                      : QStringLiteral("21.00"))));
    }
}

// The lists' resend builds again a written-ahead on-line document the authority does not hold
// (the counter stopped after writing it; the row as an older version left it, off-line to send):
// an item under CSOSN 500 no purchase gave the retained ST is named once, after it is authorised.
TEST_F(DocumentoNuncaPerdidoReenvio, CompraComoChegouReconstruidaNomeiaItemSemRetido)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CSOSN_ICMS = 500, ID_CEST = '0300700' WHERE CODIGO = :P"),
             {{"P", simples}});
    int v = 0;
    {
        Tela caixa(dm);
        v = vender(caixa, QStringLiteral("2"), [] { quedaEm("nfce.escrita.gravada"); });
        EXPECT_FALSE(ultimaConclusao);
    }
    const QString chave = coluna(v, "NFE_CHAVEACESSO");
    ASSERT_EQ(chave.size(), 44);
    ASSERT_FALSE(autoridade->documento(chave).has_value());
    SituacaoDeTeste::Levar(dm.DBConexao, v, SituacaoDeTeste::Linha(TSituacaoVenda::TSituacao::NFCeContingencia));
    apresentador.clear();
    TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
    EXPECT_TRUE(lista.Reenviar(*TVendaNFCe::Ler(v))) << mensagens(apresentador).toStdString();
    ASSERT_TRUE(autoridade->documento(chave).has_value()) << mensagens(apresentador).toStdString();
    EXPECT_EQ(autoridade->documento(chave)->cStat, 100);
    QStringList ditos;
    for (const RecordingPresenter::Call& c : apresentador.messages())
        if (c.text.contains(QStringLiteral("O ICMS-ST retido anteriormente não foi informado no(s) item(ns) nº 1 (")))
            ditos << c.text;
    EXPECT_EQ(ditos.size(), 1) << mensagens(apresentador).toStdString();
}
