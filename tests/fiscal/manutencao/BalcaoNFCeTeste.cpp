/*
 * Sets up the fiscal shop and its counter, and drives sales through TFrmPDVLogica the way a
 * cashier would. prepararBalcao runs prepararLoja and then mostrarBalcao, so the database is ready
 * before the screen exists. The payment-screen stub reads `pagar` and counts `telasDePagamento`,
 * which is how deixarNumeroNoBalcao gets an unpaid sale.
 */
#include "tests/fiscal/manutencao/BalcaoNFCeTeste.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "core/TSistemaMensagens.h"

void BalcaoNFCeTeste::prepararBalcao(const Colunas& colunasEmpresa)
{
    prepararLoja(colunasEmpresa);
    mostrarBalcao();
}

void BalcaoNFCeTeste::prepararLoja(const Colunas& colunasEmpresa)
{
    montarLojaNFCe();
    apontarInternet();
    // The shop trusts the authority's chain as the README tells it to: a CA file in the data root.
    ASSERT_TRUE(QDir().mkpath(raiz.file(QStringLiteral("Certificados"))));
    ASSERT_TRUE(QFile::copy(TestPki::instance().caPem(), raiz.file(QStringLiteral("Certificados/AC.pem"))));
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ATIVO = 'SIM', PRC_VENDA = 21, REFERENCIA = 'BALCAO1', EMPRESA = 1 "
                            "WHERE CODIGO = :P"),
             {{"P", simples}});
    // The product's NCM is one of the table's, as the product window only lets a shop pick.
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                            "MATCHING (CODIGO)"));
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = 'FISCAL' WHERE EMPRESA = 1"));
    // Negative stock is turned on here, so "BALCAO1" sells without stock; the caller's columns are
    // appended after it.
    Colunas colunas = {{QStringLiteral("CONF_ESTOQUENEGATIVO"), QStringLiteral("SIM")}};
    colunas << colunasEmpresa;
    empresaColunas(colunas);
    terminalDanfe("PDV");
}

void BalcaoNFCeTeste::mostrarBalcao()
{
    // The logic is created before the service because the service is built on balcao->Modulo();
    // the lambdas capture `this`, so they read `balcao` each time they run.
    balcao = std::make_unique<TFrmPDVLogica>(dm);
    ServicosPDV::TTelaVenda telaVenda;
    telaVenda.ReabrirTabela = [this] { balcao->ReabrirTabela(); };
    telaVenda.NumeroNFCe = [this] { return balcao->mNumeroNFCe; };
    telaVenda.DefinirNumeroNFCe = [this](int n) { balcao->mNumeroNFCe = n; };
    FServico = std::make_unique<TNFCeService>(balcao->Modulo(), telaVenda);
    balcao->ServicoNFCe = FServico.get();
    // Each showing is counted. With `pagar` false the screen is left. Otherwise the whole TOTAL_NF
    // is paid in cash, rounded ABNT to two places, with Recebido equal to it so there is no
    // change: 21,00 gives 21,00 and 21,00.
    balcao->Dialogos.Pagamento = [this](int) -> std::optional<TFrmPDVLogica::TPagamento> {
        ++telasDePagamento;
        if (!pagar)
            return std::nullopt;
        TFrmPDVLogica::TPagamento p;
        p.Dinheiro = balcao->Modulo().QryVenda->field(QStringLiteral("TOTAL_NF")).asCurrency().arredondarABNT(2);
        p.Recebido = p.Dinheiro;
        return p;
    };
    balcao->AoExibir();
}

int BalcaoNFCeTeste::venderNoBalcao()
{
    balcao->NovaVenda();
    balcao->AlterarTexto(QStringLiteral("BALCAO1"));
    EXPECT_TRUE(balcao->AdicionarItem()) << mostradas().join(u'|').toStdString();
    const int venda = balcao->VendaID();
    EXPECT_GT(venda, 0);
    (void)balcao->ConcluirVenda();
    return venda;
}

int BalcaoNFCeTeste::deixarNumeroNoBalcao()
{
    // Only this sale goes unpaid; `pagar` is restored so later sales pay.
    pagar = false;
    const int venda = venderNoBalcao();
    pagar = true;
    const int numero = coluna(venda, "NUMERO_NOTAFISCAL").toInt();
    EXPECT_GT(numero, 0) << "F5 took no number";
    EXPECT_TRUE(balcao->CancelarVenda());
    return numero;
}

QStringList BalcaoNFCeTeste::mostradas() const
{
    const QString prefixo = TSistemaMensagens::PrefixarUsuario(QString());
    QStringList textos;
    // The prefix is cut only from texts that start with it.
    for (const RecordingPresenter::Call& c : TestSessoes::tela.messages())
        textos << (c.text.startsWith(prefixo) ? c.text.mid(prefixo.size()) : c.text);
    return textos;
}
