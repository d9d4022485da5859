// Every state an NF-e reaches through the wizard's own transmission against the simulated
// authority (authorised, in contingency, in contingency and then sent, denied 110/301/302,
// rejected, failed, cancelled), the tab of the NF-e list that shows it and the panels that tab
// gives; the actions of an authorised document on one authorised late (150); and the stock after
// a cancellation: what the sale took out comes back, nothing else.

#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TClassificacaoErro.h"
#include "core/TUtilitarios.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFiltroNotaFiscal.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "nfe/transmission/TFisNFe.h"
#include "platform/db/Query.h"
#include "tests/fiscal/notafiscal/NotasEmitidasTeste.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/TestPki.h"

namespace {

using A = TAutoridadeSimulada;

class EstadosFiscaisNFe : public NotasEmitidasTeste
{
protected:
    void SetUp() override
    {
        montarNotas();
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
        // The DANFE goes to the preview instead of a printer.
        modulo().ConfigurarGeradorDANFE();
        if (auto* danfe = dynamic_cast<TFisNFeDANFeRelatorio*>(modulo().FisNFe1().DANFE()))
            danfe->MostrarPreview = true;
    }
    // A saved NF-e of the wizard, two units at 10,00 paid in cash, not numbered.
    int venda()
    {
        ItemVenda item;
        item.produto = produtoEstoque();
        item.quantidade = "2";
        item.unitario = "10";
        return vendaNFe({item},
                        {{QStringLiteral("NUMERO_NOTAFISCAL"), 0},
                         {QStringLiteral("TIPO_NF"), QStringLiteral("NFE")},
                         {QStringLiteral("SERIE"), QStringLiteral("1")},
                         {QStringLiteral("ID_CAIXA"), caixa()},
                         {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("1")},
                         {QStringLiteral("NFE_VALIDADO"), QStringLiteral("SIM")},
                         {QStringLiteral("ID_FORMAPAGTO"), formaDinheiro()}},
                        0);
    }
    // "F3 | Transmitir" of the wizard.
    TFimTransmissao transmitir(int v, bool internet = true)
    {
        TTransmissaoNFe t(dm, modulo(), v);
        t.VerificarInternet = [internet] { return internet; };
        return t.Executar();
    }
    QString coluna(int v, const char* nome)
    {
        return valor(QStringLiteral("SELECT TRIM(%1) FROM VENDAS WHERE CODIGO = :V").arg(QString::fromLatin1(nome)),
                     {{"V", v}});
    }
    TEventosNotaFiscal eventos() { return TEventosNotaFiscal(modulo().FisNFe1(), dm.DBConexao); }
    // The cancellation as the list sends and writes it; empty when it went through.
    QString cancelar(int v)
    {
        try {
            const TDocumentoNFe d = TEventosNotaFiscal::LerDocumento(dm.DBConexao, v);
            const TRegistroCancelamento r = eventos().EnviarCancelamento(d, QString::fromLatin1(TestPki::CNPJ),
                                                                         QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
            (void)TEventosNotaFiscal::AplicarCancelamento(v, r, {1, 41, QStringLiteral("ANA")});
        } catch (const std::exception& e) {
            return TClassificacaoErro::Mensagem(e);
        }
        return {};
    }
    // The tabs of the NF-e list (this month, every customer) whose statement lists the sale.
    QList<int> abas(int v)
    {
        QList<int> achadas;
        for (int aba = 0; aba < NotaFiscalLista::Abas().size(); ++aba) {
            TFiltroNotaFiscal f;
            f.Aba = aba;
            f.Empresa = 1;
            f.Inicio = relogio.now().date().addDays(-31);
            f.Fim = relogio.now().date();
            Query q(dm.DBConexao);
            NotaFiscalLista::Aplicar(q, NotaFiscalLista::Montar(f));
            for (q.open(); !q.eof(); q.next())
                if (q.field(QStringLiteral("CODIGO")).asInteger() == v)
                    achadas << aba;
        }
        return achadas;
    }
};

TEST_F(EstadosFiscaisNFe, EachStateSitsInTheTabOfItsStateWithThatTabsActions)
{
    // "Transmitida" lists authorised NF-e whose closing waits (finished by "Alterar" and "Concluir")
    // and closed ones (whose money may wait).
    constexpr unsigned autorizada = painelAlterar | painelCancelar | painelInutilizar | painelImprimir | painelCCe
                                    | painelEmail | painelConcluir | painelLancarCaixa;
    struct Caso
    {
        const char* nome;
        // Runs the program's paths; the sale's number is numero.
        std::function<void(int v, int numero)> caminho;
        const char* codigo; // NFE_SITUACAOCODIGO afterwards
        int aba;
        unsigned paineis;
    };
    auto& t = *this;
    const auto negada = [&t](int cStat) {
        return [&t, cStat](int v, int numero) {
            t.autoridade->roteirizarNumero(numero, cStat, QStringLiteral("Uso Denegado"));
            EXPECT_EQ(t.transmitir(v), TFimTransmissao::Falhou);
        };
    };
    const QList<Caso> casos = {
        {"autorizada", [&t](int v, int) { EXPECT_EQ(t.transmitir(v), TFimTransmissao::Concluida); },
         "100", 1, autorizada},
        {"em contingência", [&t](int v, int) { EXPECT_EQ(t.transmitir(v, false), TFimTransmissao::Concluida); },
         "7", 6, painelAlterar | painelInutilizar | painelImprimir | painelEmail | painelConcluir | painelLancarCaixa},
        {"em contingência e enviada",
         [&t](int v, int) {
             EXPECT_EQ(t.transmitir(v, false), TFimTransmissao::Concluida);
             EXPECT_EQ(t.transmitir(v), TFimTransmissao::Concluida);
         },
         "150", 1, autorizada},
        {"denegada 110", negada(110), "110", 5, painelLancarCaixa},
        {"denegada 301", negada(301), "301", 5, painelLancarCaixa},
        {"denegada 302", negada(302), "302", 5, painelLancarCaixa},
        {"rejeitada 225",
         [&t](int v, int) {
             t.autoridade->roteirizarProximos(225);
             EXPECT_EQ(t.transmitir(v), TFimTransmissao::Falhou);
         },
         "1", 0, painelAlterar | painelConcluir},
        {"falhou (HTTP 500)",
         [&t](int v, int) {
             t.autoridade->queda(A::TQueda::Http500, 1);
             EXPECT_EQ(t.transmitir(v), TFimTransmissao::Falhou);
             t.autoridade->restabelecer();
         },
         "1", 0, painelAlterar | painelConcluir},
        {"cancelada",
         [&t](int v, int) {
             EXPECT_EQ(t.transmitir(v), TFimTransmissao::Concluida);
             EXPECT_EQ(t.cancelar(v), QString());
         },
         // Its refund may wait for a register after the authority's registration: F10 hands it back.
         "3", 2, painelInutilizar | painelImprimir | painelEmail | painelLancarCaixa},
    };
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int v = venda();
        ++numero;
        c.caminho(v, numero);
        EXPECT_EQ(coluna(v, "NUMERO_NOTAFISCAL"), QString::number(numero));
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QString::fromLatin1(c.codigo));
        EXPECT_EQ(abas(v), QList<int>{c.aba});
        EXPECT_EQ(NotaFiscalLista::Abas().at(c.aba).Paineis, c.paineis);
    }
}

// An NF-e issued in contingency and sent later is authorised with 150: the list shows it under
// "Transmitida", prints it, sends its correction letter, cancels it and then shows it under
// "Cancelada".
TEST_F(EstadosFiscaisNFe, AnNFeAuthorisedLateIsPrintedCorrectedAndCancelled)
{
    const int v = venda();
    ASSERT_EQ(transmitir(v, false), TFimTransmissao::Concluida);
    ASSERT_EQ(transmitir(v), TFimTransmissao::Concluida);
    ASSERT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("150"));

    QPointer<TFrmNotaFiscal> j = CriarFormulario<TFrmNotaFiscal>();
    j->show();
    j->TabSet1->setCurrentIndex(1);
    ASSERT_EQ(j->Linhas(), 1);
    ASSERT_EQ(j->CodigoSelecionado(), v);
    EXPECT_TRUE(j->pnImprimir->isVisible());
    modulo().FisNFeDANFeRL1().MostrarPreview = true;
    {
        RecordingPreviewer previa;
        tela.clear();
        QTest::keyClick(j->edtLoc, Qt::Key_F7);
        EXPECT_EQ(previa.shown().size(), 1);
    }
    j->close();

    const TDocumentoNFe d = TEventosNotaFiscal::LerDocumento(dm.DBConexao, v);
    TEventosNotaFiscal e = eventos();
    EXPECT_NO_THROW(e.EnviarCCe(d, QString::fromLatin1(TestPki::CNPJ), QStringLiteral("Peso liquido correto: 12,500 kg"),
                                e.ProximaSequenciaCCe(d.NFE_CHAVEACESSO)));
    EXPECT_EQ(registrosDe(d.NFE_CHAVEACESSO, A::TMudanca::Evento), 1);
    EXPECT_EQ(cancelar(v), QString());
    EXPECT_EQ(registrosDe(d.NFE_CHAVEACESSO, A::TMudanca::Cancelada), 1);
    EXPECT_EQ(abas(v), QList<int>{2});
}

// The wizard's NF-e moves no stock, so its cancellation returns none; an NF-e whose sale took
// its goods out through the counter's stock exits (one item cancelled there) returns what left,
// once.
TEST_F(EstadosFiscaisNFe, CancellingReturnsOnlyWhatTheSaleTookOut)
{
    const Currency antes = estoque();
    const int doAssistente = venda();
    ASSERT_EQ(transmitir(doAssistente), TFimTransmissao::Concluida);
    EXPECT_EQ(estoque(), antes);
    EXPECT_EQ(cancelar(doAssistente), QString());
    EXPECT_EQ(estoque(), antes);

    const int doBalcao = venda();
    const QString numeroVenda = QString::number(doBalcao);
    // The exits the counter's item entry writes for this sale: 2 units, then 1 more cancelled.
    ASSERT_TRUE(TUtilitarios::MovimentarEstoqueVenda(produtoEstoque(), Currency(2), Currency(10), numeroVenda, 7,
                                                     QStringLiteral("PDV")));
    ASSERT_TRUE(TUtilitarios::MovimentarEstoqueVenda(produtoEstoque(), Currency(1), Currency(10), numeroVenda, 7,
                                                     QStringLiteral("PDV")));
    ASSERT_TRUE(TUtilitarios::EstornarEstoque(produtoEstoque(), Currency(1), Currency(10), numeroVenda, 2, 7));
    EXPECT_EQ(estoque(), antes - Currency(2));
    ASSERT_EQ(transmitir(doBalcao), TFimTransmissao::Concluida);
    EXPECT_EQ(cancelar(doBalcao), QString());
    EXPECT_EQ(estoque(), antes);
    // Asked again, nothing more comes back.
    EXPECT_TRUE(TUtilitarios::DevolverSaidasVenda(doBalcao, QStringLiteral("NFE"), QStringLiteral("Venda cancelada")));
    EXPECT_EQ(estoque(), antes);
}

} // namespace
