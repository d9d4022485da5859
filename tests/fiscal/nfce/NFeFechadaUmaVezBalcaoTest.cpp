// At the counter the authority's answer stands whatever the registers. An NFC-e issued off-line,
// concluded and counted by a register that has closed since, is denied when the office sends it
// later with no register open: the denial is stored (out of the sales in force, the stock back,
// the denial's protocol apart from an authorisation's) and the sale's money waits, listed in
// "Aguardando Caixa", until it is handed back once: at the user's next register opening, or by
// "F9 | Lançar no Caixa" once it is past the opening's bound. A driver killed between the denial's
// commit and the money step leaves the denial stored and the money waiting. An order whose second
// product is out of stock is not imported at all: nothing of it enters a sale, nothing is billed,
// and the order stays open and importable. Through the sale screen's logic, the NFC-e lists' logic
// and the register's opening, against the strict simulated authority.

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDateEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TfrmUniversal.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "fiscal/FormulariosFiscal.h"
#include "fiscal/manutencao/TFrmManutencaoNFCe.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "fiscal/manutencao/TResolucaoVendaNFCe.h"
#include "platform/db/Query.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/TestPki.h"

namespace {

class NFeFechadaUmaVezBalcao : public BalcaoNFCe
{
protected:
    // The sales the office's "Aguardando Caixa" tab lists.
    QList<int> aguardandoCaixa()
    {
        TFiltroNFCe filtro;
        filtro.Empresa = 1;
        filtro.Inicio = relogio.now().date().addDays(-30);
        filtro.Fim = relogio.now().date().addDays(30);
        filtro.Aba = TFiltroVendasNFCe::AbaAguardandoCaixa;
        Query q(dm.DBConexao);
        EXPECT_TRUE(TFiltroVendasNFCe::Preparar(q, filtro));
        QList<int> r;
        for (q.open(); !q.eof(); q.next())
            r << q.field(QStringLiteral("CODIGO")).asInteger();
        return r;
    }
    int estornosAguardando(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}});
    }
    // A sale of two units concluded off-line (21,00 kept in cash) in the operator's open
    // register, then that register closed as its dialog closes it; the sale's CODIGO.
    int vendaOfflineDeCaixaFechado(RecordingPresenter& apresentador)
    {
        int v = 0;
        {
            Tela caixa(dm);
            v = vender(caixa, QStringLiteral("2"), [] { TTelaVendaTeste::ApontarInternet(0); });
            apontarInternet();
        }
        EXPECT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
        EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|21|0").arg(caixaDaVenda(v))});
        apresentador.answer(true);  // "Confirma o fechamento do caixa...?"
        EXPECT_EQ(FecharCaixaDoOperador(dm), caixaDaVenda(v));
        return v;
    }
    int caixaDaVenda(int v) { return coluna(v, "ID_CAIXA").toInt(); }
    // What the denial leaves, whoever stored it: denied, out of the sales in force, its stock
    // back, its protocol a denial's, its money untouched and waiting.
    void conferirDenegada(int v, const Currency& estoqueAntes)
    {
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO"), QStringLiteral("302"));
        EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), QString());
        QString denegacao;
        for (const TAutoridadeSimulada::TDocumento& d : autoridade->documentos())
            if (d.chave == coluna(v, "NFE_CHAVEACESSO"))
                denegacao = d.nProt;
        EXPECT_FALSE(denegacao.isEmpty());
        EXPECT_EQ(coluna(v, "NFE_PROTOCOLO_DENEGACAO"), denegacao);
        EXPECT_EQ(estoque(), estoqueAntes);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES WHERE CODIGO = :V"), {{"V", v}}), 0);
        EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|21|0").arg(caixaDaVenda(v))});
        EXPECT_EQ(estornosAguardando(v), 1);
        EXPECT_TRUE(aguardandoCaixa().contains(v));
    }
    // After the money step: the closed register keeps what it counted, the cash left register
    // `aberto` once, nothing waits; asked again, nothing more is handed back.
    void conferirEstornada(RecordingPresenter& apresentador, int v, int aberto)
    {
        const QStringList estornada{QStringLiteral("%1|DINHEIRO|21|0").arg(caixaDaVenda(v)),
                                    QStringLiteral("%1|DINHEIRO|0|21").arg(aberto)};
        EXPECT_EQ(movimentos(v), estornada);
        EXPECT_EQ(estornosAguardando(v), 0);
        EXPECT_FALSE(aguardandoCaixa().contains(v));
        apresentador.clear();
        EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).LancarNoCaixa(*TVendaNFCe::Ler(v)));
        EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("não aguarda caixa"))) << mensagens(apresentador).toStdString();
        EXPECT_TRUE(TVendasAguardandoCaixa(dm).LancarDoUsuario(7, aberto).Lancadas.isEmpty());
        EXPECT_EQ(movimentos(v), estornada);
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
    }
};

} // namespace

// The office sends the off-line NFC-e of a register closed since, with no register open, and the
// authority denies it. Then the money is handed back once: by the user's next opening, or (the
// refund past the opening's bound) by "F9 | Lançar no Caixa" of the "Aguardando Caixa" tab. The
// denied row is never reprinted as a valid DANFCe.
TEST_F(NFeFechadaUmaVezBalcao, DenegadaSemCaixaGuardaODinheiroAteUmCaixa)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    const struct
    {
        const char* nome;
        int diasDepois;  // the day the register opens, after the denial
        bool pelaTecla;  // finished by "F9 | Lançar no Caixa", the opening leaving it to the office
    } casos[] = {{"na abertura do caixa", 0, false}, {"por F9 no escritório", TVendasAguardandoCaixa::DiasRecentes + 1, true}};
    const QDateTime agora = relogio.now();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        relogio.set(agora);
        apresentador.clear();
        const Currency estoqueAntes = estoque();
        const int v = vendaOfflineDeCaixaFechado(apresentador);

        apresentador.clear();
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
        try {
            EXPECT_FALSE(escritorio.Reenviar(*TVendaNFCe::Ler(v)));
        } catch (const std::exception&) {
            // The authority's refusal is told as the engine's message.
        }
        conferirDenegada(v, estoqueAntes);
        // The user is told the money waits, and which keys finish it.
        EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("o estorno do seu pagamento aguarda caixa")))
            << mensagens(apresentador).toStdString();
        EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("\"F9 | Lançar no Caixa\"")));
        // Never reprinted as a document.
        apresentador.clear();
        escritorio.ReimprimirNFCe(*TVendaNFCe::Ler(v), false);
        EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("foi denegada pela SEFAZ"))) << mensagens(apresentador).toStdString();

        relogio.set(agora.addDays(caso.diasDepois));
        apresentador.clear();
        const int aberto = abrirCaixa(apresentador);
        if (caso.pelaTecla) {
            EXPECT_EQ(movimentos(v), QStringList{QStringLiteral("%1|DINHEIRO|21|0").arg(caixaDaVenda(v))});
            EXPECT_TRUE(aguardandoCaixa().contains(v));
            // "Manutenção NFC-e", tab "Aguardando Caixa", the sale's row, F9 (an administrator's).
            executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                                    "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
            usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
            std::unique_ptr<TfrmUniversal> janela(CriarFrmManutencaoNFCe(nullptr));
            auto* lista = dynamic_cast<TFrmManutencaoNFCe*>(janela.get());
            ASSERT_TRUE(lista);
            janela->show();
            QCoreApplication::processEvents();
            lista->edtDataInicial->setDate(agora.date().addDays(-1));
            lista->edtDataFinal->setDate(relogio.now().date());
            janela->findChild<QTabBar*>(QStringLiteral("TabSet1"))->setCurrentIndex(TFiltroVendasNFCe::AbaAguardandoCaixa);
            lista->FiltrarVendas();
            const int linha = lista->Vendas().rowOfKey(v);
            ASSERT_GE(linha, 0);
            janela->findChild<QTableView*>(QStringLiteral("DBGridVendas"))->setCurrentIndex(lista->Vendas().index(linha, 0));
            apresentador.clear();
            apresentador.answer(true);  // "Lançar o estorno no caixa ..., aberto agora?"
            QTest::keyClick(janela.get(), Qt::Key_F9);
            EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("R$ 21,00 em dinheiro")))
                << mensagens(apresentador).toStdString();
            EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("Estorno da venda %1 lançado no caixa %2.").arg(v).arg(aberto)))
                << mensagens(apresentador).toStdString();
            EXPECT_EQ(lista->Vendas().rowOfKey(v), -1) << "no longer waiting";
        } else {
            EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("Estornos de vendas denegadas pela SEFAZ")))
                << mensagens(apresentador).toStdString();
        }
        conferirEstornada(apresentador, v, aberto);
        // The next case sells in the register open now.
        conferirLedger();
    }
}

// The office's "Transmitir" in the driver, killed with SIGKILL once the denial committed and
// before the money step: the denial stands, the money waits; the next opening of the user's
// register hands it back, once.
TEST_F(NFeFechadaUmaVezBalcao, MortaEntreADenegacaoEOEstorno)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    const Currency estoqueAntes = estoque();
    const int v = vendaOfflineDeCaixaFechado(apresentador);
    autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    const ConnectionParams params = banco.banco().params();
    dm.DBConexao.close();  // the driver attaches to the embedded file alone
    {
        ProgramaDriver escritorio(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                                  {QStringLiteral("reenviarnfce"), QStringLiteral("7"), QString::number(v),
                                   QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens"), QStringLiteral("--parar-em"),
                                   QString::fromLatin1(TResolucaoVendaNFCe::PassoDenegada)});
        ASSERT_TRUE(escritorio.esperarParada(QString::fromLatin1(TResolucaoVendaNFCe::PassoDenegada)))
            << escritorio.terminar().join(u'\n').toStdString();
        escritorio.matar();
    }
    dm.DBConexao.open(params);
    conferirDenegada(v, estoqueAntes);
    apresentador.clear();
    const int aberto = abrirCaixa(apresentador);
    EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("Estornos de vendas denegadas pela SEFAZ")))
        << mensagens(apresentador).toStdString();
    conferirEstornada(apresentador, v, aberto);
    conferirLedger();
}

// An order whose second product has too little stock: F12 imports nothing of it, tells the cashier
// which item stopped it, bills nothing; the order stays open, listed by F12, and once the stock
// is there F12 takes it whole and F5 bills it once.
TEST_F(NFeFechadaUmaVezBalcao, PedidoSemEstoqueNaoEntraPelaMetade)
{
    prepararBalcao();
    RecordingPresenter apresentador;
    modulo().SetCertificados();
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = 'NAO' WHERE EMPRESA = 1"));
    SessaoEmpresa->DefinirEmpresaAtiva(1);
    SessaoEmpresa->DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    const int segundo = produto({{QStringLiteral("ID_CSOSN_ICMS"), 102}, {QStringLiteral("ID_CST_PIS"), 49},
                                 {QStringLiteral("ID_CST_COFINS"), 49}, {QStringLiteral("REFERENCIA"), QStringLiteral("DNP2")},
                                 {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000053508")},
                                 {QStringLiteral("PRC_VENDA"), moeda("4")}, {QStringLiteral("ESTOQUESALDO"), moeda("1")},
                                 {QStringLiteral("ATIVO"), QStringLiteral("SIM")}, {QStringLiteral("EMPRESA"), 1}});
    const int pedido = 800;
    executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, STATUS, VLR_TOTAL) "
                            "VALUES (:C, 1, CURRENT_DATE, CURRENT_DATE, 'VENDA', 'ABERTO', 33)"),
             {{"C", pedido}});
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, DESCONTO, "
                            "VLR_DESCONTO, VLR_TOTAL) VALUES (:C, 1, 1, :R, 2, 10.5, 0, 0, 21)"),
             {{"C", pedido}, {"R", QString::fromLatin1(Referencia)}});
    executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, DESCONTO, "
                            "VLR_DESCONTO, VLR_TOTAL) VALUES (:C, 2, 1, 'DNP2', 3, 4, 0, 0, 12)"),
             {{"C", pedido}});
    const auto saldo = [&](int p) {
        return Currency::fromText(valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", p}}));
    };
    const auto listadoPeloF12 = [&] {
        Query q(dm.DBConexao, QStringLiteral("SELECT COUNT(*) FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = :C AND ") +
                                  TFrmPDVLogica::ConfigPedidoProcurar().Filtro);
        q.param(QStringLiteral("C")).setInteger(pedido);
        q.open();
        return q.field(0).asInteger() == 1;
    };
    const Currency primeiroAntes = saldo(simples);
    {
        Tela caixa(dm);
        caixa.logica.Dialogos.PedidoProcurar = [pedido] { return pedido; };
        apresentador.answer(true);  // the order's summary: import it
        EXPECT_FALSE(caixa.logica.ImportarPedido());
        EXPECT_TRUE(mensagens(apresentador).contains(
            TFrmPDVLogica::MensagemPedidoNaoImportado(pedido, QStringLiteral("Estoque insuficiente para o produto \"DNP2\".\r"
                                                                             "Disponível: 1,000, Solicitado: 3,000"))))
            << mensagens(apresentador).toStdString();
        EXPECT_EQ(caixa.logica.VendaID(), 0);
        EXPECT_FALSE(caixa.logica.FVendaIniciada);
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE ID_PEDIDO = :C"), {{"C", pedido}}), 0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE STATUS = 'ABERTO' AND CUPOM = 'SIM'")), 0);
    EXPECT_EQ(saldo(simples), primeiroAntes);
    EXPECT_EQ(saldo(segundo), Currency(1));
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :C"), {{"C", pedido}}), QStringLiteral("ABERTO"));
    EXPECT_TRUE(listadoPeloF12());

    // The stock is there now: F12 takes the whole order, F5 bills it once.
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ESTOQUESALDO = 5 WHERE CODIGO = :P"), {{"P", segundo}});
    {
        Tela caixa(dm);
        caixa.logica.Dialogos.PedidoProcurar = [pedido] { return pedido; };
        apresentador.clear();
        apresentador.answer(true);
        ASSERT_TRUE(caixa.logica.ImportarPedido()) << mensagens(apresentador).toStdString();
        const int v = caixa.logica.VendaID();
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", v}}), 2);
        ASSERT_TRUE(caixa.logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :C"), {{"C", pedido}}), QStringLiteral("FATURADO"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES G JOIN VENDAS V ON V.CODIGO = G.CODIGO "
                                          "WHERE V.ID_PEDIDO = :C"),
                           {{"C", pedido}}),
              1);
    EXPECT_EQ(saldo(simples), primeiroAntes - Currency(2));
    EXPECT_EQ(saldo(segundo), Currency(2));
    EXPECT_FALSE(listadoPeloF12());
    conferirLedger();
}
