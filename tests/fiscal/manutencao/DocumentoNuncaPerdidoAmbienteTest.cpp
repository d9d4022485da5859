// One environment rule for every fiscal operation: while the company has no environment
// (NFE_AMBIENTE empty), every operation of the lists that would ask the authority, the DF-e
// distribution, any request of an engine set up from the company, the NF-e list's events and the
// counter's F5 refuse with the one message naming NFE_AMBIENTE, before anything is asked; the
// authority's ledger stays as it was and no number is taken. The sales are made at the counter,
// through the sale screen's logic and the real NFC-e service, while the company still had one.

#include <functional>
#include <optional>

#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TClassificacaoErro.h"
#include "core/TConfiguracaoFiscal.h"
#include "core/TSistemaMensagens.h"
#include "core/TfrmUniversal.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/entrada/TDistribuicaoEntradaNFe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "nfe/transmission/servicos/TWebServices.h"
#include "nfe/transmission/servicos/status/TNFeStatusServico.h"
#include "tests/fiscal/manutencao/BalcaoNFCeTeste.h"
#include "tests/fiscal/notafiscal/NotasEmitidasTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

QStringList aMensagem() { return {TConfiguracaoFiscal::MensagemSemAmbiente()}; }

// What an operation told: the messages shown, or the message it raised.
QStringList recusa(const std::function<void()>& AOperacao, const std::function<QStringList()>& AMostradas)
{
    try {
        AOperacao();
    } catch (const std::exception& e) {
        return AMostradas() << TClassificacaoErro::Mensagem(e);
    }
    return AMostradas();
}

class DocumentoNuncaPerdidoAmbiente : public BalcaoNFCeTeste
{
};

TEST_F(DocumentoNuncaPerdidoAmbiente, EveryOperationThatAsksTheAuthorityIsRefusedWithTheOneMessage)
{
    prepararBalcao();
    const int autorizada = venderNoBalcao();
    ASSERT_EQ(coluna(autorizada, "STATUS"), QStringLiteral("TRANSMITIDO"));
    TTelaVendaTeste::ApontarInternet(0);
    const int offline = venderNoBalcao();
    apontarInternet();
    ASSERT_EQ(coluna(offline, "STATUS"), QStringLiteral("CONTIGENCIA"));
    const int deixado = deixarNumeroNoBalcao();

    // The company's environment is taken away; the office's engine is set up again from it.
    empresaColunas({{QStringLiteral("NFE_AMBIENTE"), QString()}});
    modulo().SetCertificados();
    const int pedidos = autoridade->pedidosAtendidos();
    const auto mudancas = autoridade->registros().size();
    const auto situacao = [this](int v) {
        return valor(QStringLiteral("SELECT STATUS || '/' || COALESCE(OPERACAO, '') || '/' || NFE_SITUACAOCODIGO || '/' || "
                                    "NFE_TRANSMITIDO FROM VENDAS WHERE CODIGO = :V"),
                     {{"V", v}});
    };
    const QString antesAutorizada = situacao(autorizada);
    const QString antesOffline = situacao(offline);

    TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
    TOperacoesNFCe caixa(modulo(), TListaNFCe::Caixa);
    bool justificou = false;
    for (TOperacoesNFCe* op : {&escritorio, &caixa}) {
        op->PedirJustificativa = [&justificou](const TVendaNFCe&) {
            justificou = true;
            return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        };
        op->MostrarSituacao = [](const QString&) {};
    }
    TDistribuicaoEntradaNFe distribuicao(dm.DBConexao, modulo().FisNFe1());
    QStringList avisosDistribuicao;
    distribuicao.Mensagem = [&avisosDistribuicao](const QString& texto, const QString&) { avisosDistribuicao << texto; };
    // The counter's engine set up again from the company, as when the sale screen opens.
    EXPECT_THROW(balcao->Modulo().SetCertificado(), std::exception);
    const auto venda = [](int v) { return *TVendaNFCe::Ler(v); };
    const QString chave = coluna(autorizada, "NFE_CHAVEACESSO");

    struct Caso
    {
        const char* operacao;
        std::function<void()> executar;
    };
    const Caso casos[] = {
        {"Manutenção NFC-e: F2 | Cancelar", [&] { EXPECT_FALSE(escritorio.Cancelar(venda(autorizada))); }},
        {"Manutenção NFC-e: F3 | Inutilizar",
         [&] {
             EXPECT_FALSE(escritorio.Inutilizar({QStringLiteral("25"), QStringLiteral("65"), QStringLiteral("1"),
                                                 QString::number(deixado), QString::number(deixado),
                                                 QStringLiteral("QUEBRA DE SEQUÊNCIA DE NUMERAÇÃO")}));
         }},
        {"Manutenção NFC-e: F4 | Recuperar", [&] { EXPECT_FALSE(escritorio.RecuperarNFCe(venda(autorizada))); }},
        {"Manutenção NFC-e: F5 | Transmitir", [&] { EXPECT_FALSE(escritorio.Reenviar(venda(offline))); }},
        {"Vendas do caixa: Cancelar Venda", [&] { EXPECT_FALSE(caixa.Cancelar(venda(autorizada))); }},
        {"Vendas do caixa: Reenviar NFCe", [&] { EXPECT_FALSE(caixa.Reenviar(venda(offline))); }},
        {"Vendas do caixa: Reenviar Todas", [&] { EXPECT_EQ(caixa.ReenviarTodas(1), 0); }},
        {"Vendas do caixa: Situação NFC-e", [&] { (void)caixa.SituacaoNFCe(coluna(autorizada, "NFE_ARQUIVO")); }},
        {"Entrada de XML: Distribuição DF-e", [&] { distribuicao.DistrDFePorUltNSU(); }},
        {"Entrada de XML: Download por chave",
         [&] {
             distribuicao.DistrDFePorChave(chave);
             TSistemaMensagens::Erro(avisosDistribuicao.join(u'|'));
         }},
        {"Motor do escritório: status do serviço",
         [&] { (void)modulo().FisNFe1().WebServices().StatusServico().Executar(); }},
        {"Motor do caixa: consulta da NFC-e", [&] { (void)balcao->Modulo().FisNFe1().Consultar(chave); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacao);
        TestSessoes::tela.clear();
        avisosDistribuicao.clear();
        EXPECT_EQ(recusa(c.executar, [this] { return mostradas(); }), aMensagem());
        EXPECT_FALSE(justificou);
        EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos);
        EXPECT_EQ(autoridade->registros().size(), mudancas);
        EXPECT_EQ(situacao(autorizada), antesAutorizada);
        EXPECT_EQ(situacao(offline), antesOffline);
    }

    // With the environment back (and the engine set up again), the engine asks again.
    empresaColunas({{QStringLiteral("NFE_AMBIENTE"), QStringLiteral("1")}});
    modulo().SetCertificados();
    EXPECT_NO_THROW((void)modulo().FisNFe1().WebServices().StatusServico().Executar());
    EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos + 1);
}

// F5 without an environment: refused with the one message before a number is taken or the
// payment screen shown; the sale stays open as it was, and nothing reached the authority.
TEST_F(DocumentoNuncaPerdidoAmbiente, TheCounterRefusesBeforeItTakesANumberOrShowsThePayment)
{
    prepararBalcao({{QStringLiteral("NFE_AMBIENTE"), QString()}});
    const int sequencia0 = sequencia();
    TestSessoes::tela.clear();
    balcao->NovaVenda();
    balcao->AlterarTexto(QStringLiteral("BALCAO1"));
    ASSERT_TRUE(balcao->AdicionarItem());
    const int v = balcao->VendaID();
    EXPECT_FALSE(balcao->ConcluirVenda());
    EXPECT_EQ(mostradas(), aMensagem());
    EXPECT_EQ(telasDePagamento, 0);
    EXPECT_EQ(sequencia(), sequencia0);
    EXPECT_EQ(coluna(v, "NUMERO_NOTAFISCAL"), QStringLiteral("0"));
    EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
    EXPECT_TRUE(balcao->FVendaIniciada);
    EXPECT_EQ(autoridade->pedidosAtendidos(), 0);
}

// The NF-e wizard's "Transmitir" and the NF-e list's "Cancelar", "CCe", "Inutilizar" by keyboard:
// each refused with the one message before any dialog opens or any number is taken.
class DocumentoNuncaPerdidoAmbienteNFe : public NotasEmitidasTeste
{
};

TEST_F(DocumentoNuncaPerdidoAmbienteNFe, TheNFeListsEventsAndTheWizardsTransmissionAreRefused)
{
    montarNotas();
    inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    const int emitida = emitir(801);
    ItemVenda item;
    item.produto = produtoEstoque();
    const int aberta = vendaNFe({item}, {{QStringLiteral("NUMERO_NOTAFISCAL"), 0}, {QStringLiteral("TIPO_NF"), QStringLiteral("NFE")},
                                         {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("1")},
                                         {QStringLiteral("ID_FORMAPAGTO"), formaDinheiro()}},
                                0);
    empresaColunas({{QStringLiteral("NFE_AMBIENTE"), QString()}});
    modulo().SetCertificados();
    const int pedidos = autoridade->pedidosAtendidos();
    const QString sequenciaNFe = valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
    const auto mostradasNFe = [this] {
        const QString prefixo = TSistemaMensagens::PrefixarUsuario(QString());
        QStringList textos;
        for (const RecordingPresenter::Call& c : tela.messages())
            textos << (c.text.startsWith(prefixo) ? c.text.mid(prefixo.size()) : c.text);
        return textos;
    };

    QPointer<TFrmNotaFiscal> lista = CriarFormulario<TFrmNotaFiscal>();
    lista->show();
    lista->TabSet1->setCurrentIndex(1);
    ASSERT_EQ(lista->CodigoSelecionado(), emitida);
    struct Caso
    {
        const char* operacao;
        std::function<void()> executar;
    };
    const Caso casos[] = {
        {"Nota Fiscal Eletrônica: F4 | Cancelar", [&] { QTest::keyClick(lista->edtLoc, Qt::Key_F4); }},
        {"Nota Fiscal Eletrônica: F8 | CCe", [&] { QTest::keyClick(lista->edtLoc, Qt::Key_F8); }},
        {"Nota Fiscal Eletrônica: F5 | Inutilizar", [&] { QTest::keyClick(lista->edtLoc, Qt::Key_F5); }},
        {"Emissão de NF-e: F3 | Transmitir",
         [&] {
             TTransmissaoNFe t(dm, modulo(), aberta);
             t.VerificarInternet = [] { return true; };
             EXPECT_EQ(t.Executar(), TFimTransmissao::Falhou);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacao);
        tela.clear();
        {
            RoteiroModal nenhumaJanela;
            c.executar();
        }
        EXPECT_EQ(mostradasNFe(), aMensagem());
        EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos);
        EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SEQUENCIA FROM CONFIG_EMPRESAS WHERE EMPRESA = 1")), sequenciaNFe);
        EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_NOTAFISCAL FROM VENDAS WHERE CODIGO = :V"), {{"V", aberta}}),
                  QStringLiteral("0"));
        EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = :V"), {{"V", emitida}}),
                  QStringLiteral("100"));
    }
    lista->close();
}

} // namespace
