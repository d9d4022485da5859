// The dashboard as a new shop finds it: the register opened with change in the drawer, then
// sales paid in cash, by card and by PIX, concluded as the sale screen concludes them. The
// chart "Vendas por Forma de Pagamento" shows each form's share: the sums of the sales' payments
// by form, never the drawer's opening change or a supply as sales in cash.

#include <QChartView>
#include <QPieSeries>

#include <gtest/gtest.h>

#include "core/TfrmUniversal.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/dashboard/TdmDashboard.h"
#include "pos/venda/TConclusaoVenda.h"
#include "tests/pos/pagamento/PagamentoTeste.h"

namespace {

class LojaComoEncontradaDashboard : public PagamentoTeste
{
};

TEST_F(LojaComoEncontradaDashboard, ThePaymentSplitIsTheSalesSumsByForm)
{
    const int caixa = turno("200");
    // A supply of cash during the day: money in the drawer, not a sale.
    movimento(caixa, "SUPRIMENTO", "DINHEIRO", "CREDITO", "150");
    const struct
    {
        const char* coluna;
        const char* valor;
    } vendas[] = {{"VALORDINHEIRO", "30"}, {"VALORCARTAOCREDITO", "60"}, {"VALORCARTAODEBITO", "25"}, {"VLR_PIX", "45"},
                  {"VALORDINHEIRO", "12"}};
    for (const auto& v : vendas) {
        const int codigo = inserirVenda();
        executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :C, TIPO_NF = 'PDV', OPERACAO = 'SAIDA', EMISSAO = '2025-07-31', "
                                "TOTAL_NF = :T, VALORRECEBIDO = :T, %1 = :T WHERE CODIGO = :V")
                     .arg(QLatin1String(v.coluna)),
                 {{"C", caixa}, {"T", moeda(v.valor)}, {"V", codigo}});
        TConclusaoVenda conclusao(dm);
        conclusao.Registro.FNaturezaFiscal = QStringLiteral("NFCE");
        conclusao.Registro.FTipoVendaFiscal = false;
        conclusao.Registro.FUsuario.ID = 7;
        conclusao.Registro.FParametros.PlanoContas = {3, 3, 3};
        conclusao.Registro.FParametros.Empresa.IDBancoPIX = 1;
        ASSERT_EQ(conclusao.Finalizar(codigo, caixa), TConclusaoVenda::TFinal::Concluida) << v.coluna;
    }
    // What the sales were paid with, form by form.
    const QStringList somas = linhas(QStringLiteral(
        "SELECT SUM(VALORDINHEIRO), SUM(VALORCARTAOCREDITO), SUM(VALORCARTAODEBITO), SUM(VLR_PIX) FROM VENDAS "
        "WHERE STATUS = 'FATURADO'"));
    ASSERT_EQ(somas, QStringList{QStringLiteral("42|60|25|45")});

    TdmDashboard dmDash(dm.DBConexao);
    std::unique_ptr<TFrmDashboard> painel(CriarFormulario<TFrmDashboard>(nullptr));
    painel->AtualizarGrafico();
    auto* vista = painel->findChild<QChartView*>(QStringLiteral("FormaPagamento"));
    ASSERT_NE(vista, nullptr);
    QStringList fatias;
    for (QPieSlice* fatia : static_cast<QPieSeries*>(vista->chart()->series().constFirst())->slices())
        fatias.append(fatia->label() + u'=' + QString::number(fatia->value()));
    EXPECT_EQ(fatias, (QStringList{QStringLiteral("Cartão de Credito=60"), QStringLiteral("PIX=45"),
                                   QStringLiteral("Dinheiro=42"), QStringLiteral("Cartão de Debito=25")}));
}

} // namespace
