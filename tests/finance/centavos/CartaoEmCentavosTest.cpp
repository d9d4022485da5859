// A card instalment settled in its window with a fee and the amount received typed: the bank is
// credited the amount the row keeps as received, whether or not it is the value less the fee,
// and the reversal takes exactly that back.

#include <gtest/gtest.h>

#include "finance/cartao/TFrmBaixarCartaoLogica.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"

namespace {

class FinancasEmCentavosCartao : public FinancasEmCentavos
{
protected:
    void SetUp() override
    {
        FinancasEmCentavos::SetUp();
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NFE_TRANSMITIDO, OPERACAO)"
                                " VALUES (123, 1, 'FATURADO', 'NAO', 'SAIDA')"));
    }
    // An instalment of 100,00 of sale 123 as the counter writes it; its CODIGO.
    int parcela(const QString& documento)
    {
        comVendaAberta(123, [&] {
            executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, FORMA_PAGTO, PARCELA,"
                                    " VENCIMENTO, TIPO, TIPO_CARTAO, ESPECIE, QUITADO, CARTAO_NSU, DOCUMENTO, DATA, HISTORICO)"
                                    " VALUES (1, 123, 7, 100, 1, 1, '2025-08-30', 'RECEBER', 'CREDITO', 'CARTAO CREDITO',"
                                    " 'NAO', '000123', :D, '2025-07-31', 'VENDA 123')"),
                     {{"D", documento}});
        });
        return valorInteiro(QStringLiteral("SELECT MAX(CODIGO) FROM FIN_CARTAO"));
    }
};

TEST_F(FinancasEmCentavosCartao, TheBankGetsTheReceivedAmountTheRowKeeps)
{
    struct Caso
    {
        const char* documento;
        const char* tarifa;
        const char* recebido;  // as typed; empty: left as the window computes it (the net)
        const char* mensagem;
    };
    const Caso casos[] = {
        {"123/001", "3,00", "95,00", "Documento 123/001 baixado com sucesso!\r\nValor Líquido: 97,00\r\nValor Banco: 95,00"},
        {"123/002", "3,00", "", "Documento 123/002 baixado com sucesso!\r\nValor Líquido: 97,00"},
    };
    Currency creditado;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento);
        const int codigo = parcela(QString::fromLatin1(c.documento));
        TFrmBaixarCartaoLogica l(dm.DBConexao, {1, 7, QStringLiteral("CAIXA-01")});
        ASSERT_TRUE(l.Abrir(codigo));
        l.PrepararBaixa();
        l.CONTACAIXA = 3;
        // Leaving the fee computes the net into "Valor Recebido", which the user may overwrite.
        l.DESPESAS_CARTAO_VALOR = ValorDigitado::Valor(QString::fromLatin1(c.tarifa));
        l.CalcularLiquido();
        const QString recebido = *c.recebido ? QString::fromLatin1(c.recebido) : l.VALOR_PAGO.toText(2);
        tela.clear();
        TCampoBaixaCartao foco = TCampoBaixaCartao::Nenhum;
        ASSERT_TRUE(l.Baixar(QString::fromLatin1(c.tarifa), recebido, foco)) << ultimaMensagem().toStdString();
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));

        const Currency guardado =
            valorDinheiro(QStringLiteral("SELECT VALOR_PAGO FROM FIN_CARTAO WHERE CODIGO = :C"), {{"C", codigo}});
        const Currency movimento = valorDinheiro(QStringLiteral("SELECT M.VLR_CREDITO FROM CONTA_CORRENTE_MOVIMENTO M"
                                                                " JOIN FIN_CARTAO F ON F.ID_MOVIMENTO_BANCO = M.CODIGO"
                                                                " WHERE F.CODIGO = :C"),
                                                 {{"C", codigo}});
        EXPECT_EQ(movimento, guardado);
        EXPECT_EQ(movimento.toText(2), recebido);
        EXPECT_EQ(valor(QStringLiteral("SELECT VALOR_LIQUIDO || '|' || DESPESAS_CARTAO_VALOR FROM FIN_CARTAO"
                                       " WHERE CODIGO = :C"),
                        {{"C", codigo}}),
                  QStringLiteral("97.0000|3.0000"));
        // The settled list shows what the bank got.
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VALOR_PAGO FROM VIEW_FIN_CARTAO WHERE CODIGO = :C"), {{"C", codigo}}),
                  movimento);
        creditado += movimento;
    }
    EXPECT_EQ(creditado.toText(2), QStringLiteral("192,00"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3")).toText(2),
              QStringLiteral("2.192,00"));

    // The reversal of the first takes its 95,00 back, no more.
    TFrmBaixarCartaoLogica l(dm.DBConexao, {1, 7, QStringLiteral("CAIXA-01")});
    ASSERT_TRUE(l.Abrir(valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CARTAO WHERE DOCUMENTO = '123/001'"))));
    tela.answer(true);
    ASSERT_TRUE(l.Estornar()) << ultimaMensagem().toStdString();
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3")).toText(2),
              QStringLiteral("2.097,00"));
}

} // namespace
