// A remainder belongs to its title's sale. A store-credit sale whose instalments the counter
// wrote has its first instalment partly received in the receivables' settlement, leaving a
// remainder; cancelling the sale from each list (both NFC-e lists, fiscal and not, and the NF-e
// list once the authority registered it) leaves no open title of it: the remainder is cancelled
// with the sale's other open titles, the received part stays.

#include <gtest/gtest.h>

#include "finance/receber/TBaixaContaReceber.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "pos/pagamento/GerarParcelas.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "tests/support/TestCatalogo.h"

namespace {

enum class TLista { NFCe, NaoFiscal, NFe };

struct CasoLista
{
    const char* nome;
    TLista lista;
    const char* tipo;
    const char* status;
};

void PrintTo(const CasoLista& c, std::ostream* os)
{
    *os << c.nome;
}

class TituloAmarradoCancelamento : public TestCatalogo, public ::testing::WithParamInterface<CasoLista>
{
protected:
    void SetUp() override
    {
        TestCatalogo::SetUp();
        prepararEmpresa();
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ, ATIVO) VALUES "
                                "(50, 1, 'MARIA DA SILVA', '52998224725', 'SIM')"));
    }
    // A concluded sale of 90,00 in three store-credit instalments written by the counter.
    int vendaEmParcelas()
    {
        const int v = inserirVenda();
        // The instalments written while the sale is open, as the counter writes them; then the
        // sale concluded.
        executar(QStringLiteral("UPDATE VENDAS SET ID_CLIENTE = 50, EMISSAO = '2025-07-01', TOTAL_NF = 90 WHERE CODIGO = :V"),
                 {{"V", v}});
        TRecebiveisVenda recebiveis(dm);
        TPrazosFormaPagto prazos;
        prazos.DIAS = {30, 60, 90};
        const TResultadoParcelas parcelas = GerarParcelas(Currency(90), prazos, QDate(2025, 7, 1));
        EXPECT_TRUE(parcelas.ok());
        EXPECT_TRUE(recebiveis.GravarParcelas(*recebiveis.LerVenda(v), parcelas));
        executar(QStringLiteral("UPDATE VENDAS SET TIPO_NF = :T, STATUS = :S, OPERACAO = 'SAIDA', NFE_TRANSMITIDO = :TR, "
                                "NFE_SITUACAOCODIGO = '100' WHERE CODIGO = :V"),
                 {{"T", QString::fromLatin1(GetParam().tipo)},
                  {"S", QString::fromLatin1(GetParam().status)},
                  {"TR", GetParam().lista == TLista::NaoFiscal ? QStringLiteral("NAO") : QStringLiteral("SIM")},
                  {"V", v}});
        return v;
    }
    void cancelar(int v)
    {
        switch (GetParam().lista) {
        case TLista::NFCe:
        case TLista::NaoFiscal: {
            TDadosCancelamento d;
            d.IDVenda = v;
            d.Fiscal = GetParam().lista == TLista::NFCe;
            d.Data = TDateTime::fromDateTime(QDateTime(QDate(2025, 7, 31), QTime(10, 30)));
            if (d.Fiscal) {
                d.Motivo = QStringLiteral("Evento registrado e vinculado a NFC-e");
                d.CodigoRetorno = 135;
                d.Protocolo = QStringLiteral("135250000000777");
            }
            d.PlanoContas = 9;
            ASSERT_EQ(TCancelamentoVendaNFCe::Aplicar(d), TResultadoCancelamento::Cancelada);
            break;
        }
        case TLista::NFe:
            ASSERT_TRUE(TEventosNotaFiscal::AplicarCancelamento(
                v, {135, QStringLiteral("135250000000778"), QStringLiteral("Evento registrado")},
                {1, 9, QStringLiteral("ANA")}));
            break;
        }
    }
};

TEST_P(TituloAmarradoCancelamento, NoOpenTitleOfACancelledSaleIsLeft)
{
    const int v = vendaEmParcelas();
    // The first instalment received in part (outside the shop's money), its rest left open.
    const int primeira = valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :V AND PARCELA = 1"),
                                      {{"V", v}});
    TOperacaoBaixa op;
    op.CODIGO = primeira;
    op.EMPRESA = 1;
    op.ID_USUARIO = 7;
    op.CAIXA_BANCO = 2;
    op.TERMINAL = QStringLiteral("CAIXA-01");
    TEdicaoBaixa e;
    e.VALOR_PAGO = Currency(10);
    e.DATA_PAGTO = QDate(2025, 7, 31);
    e.BANCO_CAIXA = QStringLiteral("NAO");
    TBaixaContaReceber(dm.DBConexao).Baixar(op, e, true);
    ASSERT_EQ(valor(QStringLiteral("SELECT IDVENDA || '|' || VALOR FROM FIN_CTARECEBER WHERE ID_TITULO_ORIGEM = :T"),
                    {{"T", primeira}}),
              QStringLiteral("%1|20.0000").arg(v));

    cancelar(v);

    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                          "AND COALESCE(QUITADO, 'NAO') = 'NAO'"),
                           {{"V", v}}),
              0);
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(TRIM(QUITADO), ',') FROM (SELECT QUITADO FROM FIN_CTARECEBER "
                                   "WHERE IDVENDA = :V ORDER BY PARCELA NULLS LAST, CODIGO)"),
                    {{"V", v}}),
              QStringLiteral("SIM,CENCELADO,CENCELADO,CENCELADO"));
}

INSTANTIATE_TEST_SUITE_P(Listas, TituloAmarradoCancelamento,
                         ::testing::Values(CasoLista{"nfce_list", TLista::NFCe, "NFCE", "TRANSMITIDO"},
                                           CasoLista{"non_fiscal_list", TLista::NaoFiscal, "PDV", "FATURADO"},
                                           CasoLista{"nfe_list", TLista::NFe, "NFE", "FECHADO"}),
                         [](const ::testing::TestParamInfo<CasoLista>& p) { return std::string(p.param.nome); });

} // namespace
