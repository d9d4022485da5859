// The 64-column receipt of a non-fiscal sale against its golden text.

#include <QFile>

#include <gtest/gtest.h>

#include "fiscal/manutencao/TReciboTextoNFCe.h"

namespace {

Currency quantia(const char* texto) { return *Currency::fromXml(QString::fromLatin1(texto)); }

TEST(ReciboTextoNFCe, EveryBlockInSixtyFourColumns)
{
    TDadosReciboTexto d;
    d.EMPRESA = 1;
    d.RAZAO_SOCIAL = QStringLiteral("LOJA MODELO LTDA");
    d.CNPJ = QStringLiteral("11222333000181");
    d.INSC_ESTADUAL = QStringLiteral("111222333444");
    d.END_ENDERECO = QStringLiteral("RUA DAS FLORES, 10");
    d.END_BAIRRO = QStringLiteral("CENTRO");
    d.END_CIDADE = QStringLiteral("SÃO PAULO");
    d.END_UF = QStringLiteral("SP");
    d.CODIGO = 321;
    d.CODIGO_CLIENTE = 5;
    d.CLIENTE_CPF_CNPJ = QStringLiteral("12345678909");
    d.CLIENTE_NOME = QStringLiteral("JOÃO D'ÁVILA");
    // Each item's total is its quantity times its price, rounded to cents: 1.255 × 39.90 = 50.0745
    // gives 50.07, and 3 × 1234.5 gives 3703.50; their quantities sum to 4.255.
    d.Itens = {{1, QStringLiteral("7891234567895"), QStringLiteral("QUEIJO MINAS FRESCAL KG"), QStringLiteral("KG"),
                quantia("1.255"), quantia("39.90"), quantia("50.07"), true},
               {2, QStringLiteral("7890000000017"), QStringLiteral("PÃO"), QStringLiteral("UN"), quantia("3"),
                quantia("1234.5"), quantia("3703.50"), false}};
    d.QTDE_PRODUTOS = quantia("4.255");
    // The two item totals, 50.07 + 3703.50; the sale's total below is 3753.57 + 10 − 3.57 = 3760.
    d.VALOR_PRODUTOS = quantia("3753.57");
    d.VALOR_ACRESCIMO = quantia("10");
    d.NATUREZA_ACRESCIMO = QStringLiteral("TAXA DE ENTREGA EM DOMICÍLIO NO MESMO DIA ÚTIL");
    d.VLR_DESCONTO = quantia("3.57");
    d.TOTAL_NF = quantia("3760");
    d.VALOR_DINHEIRO = quantia("100");
    d.VALOR_CARTAO_DEBITO = quantia("50");
    d.VALOR_CARTAO_CREDITO = quantia("10");
    d.TROCO = quantia("0.5");
    d.ID_CAIXA = 4;
    d.FORMA_PAGTO_NOME = QStringLiteral("CREDIÁRIO");
    // The store-credit total matches the two instalments of 1500, and the cheque total matches its
    // one cheque.
    d.TotalCrediario = quantia("3000");
    d.TotalCheque = quantia("600.5");
    d.Parcelas = {{QStringLiteral("321-1"), QDate(2025, 8, 30), quantia("1500")},
                  {QStringLiteral("321-2"), QDate(2025, 9, 29), quantia("1500")}};
    d.Cheques = {{QStringLiteral("000123"), QDate(2025, 8, 15), quantia("600.5")}};
    d.Operador = QStringLiteral("ANA");
    d.Momento = QDateTime(QDate(2025, 7, 31), QTime(10, 20, 30));

    const QStringList recibo = TReciboTextoNFCe::Montar(d);
    QFile golden(QStringLiteral(ZAVO_RECIBO_GOLDEN));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    // The golden file ends with a newline, so splitting leaves a last empty element; joining
    // restores the text, which is why one newline is appended to the receipt before comparing.
    const QStringList esperado = QString::fromUtf8(golden.readAll()).split(u'\n');
    EXPECT_EQ(recibo.join(u'\n') + u'\n', esperado.join(u'\n')) << recibo.join(u'\n').toStdString();
    // Size counts UTF-16 units, so each accented letter such as Ã counts as one column.
    for (const QString& l : recibo)
        EXPECT_LE(l.size(), TReciboTextoNFCe::Colunas) << l.toStdString();

    // Without a customer, payments or instalments those blocks are left out.
    TDadosReciboTexto simples;
    // Only the code, the total and the moment are set; every other field keeps its default, so the
    // customer, payment, instalment, surcharge and discount blocks have nothing to print.
    simples.CODIGO = 9;
    simples.TOTAL_NF = quantia("5");
    simples.Momento = d.Momento;
    const QString s = TReciboTextoNFCe::Montar(simples).join(u'\n');
    for (const char* ausente : {"CNPJ/CPF:", "FORMA PAGAMENTO", "PARCELAMENTO", "ASSINATURA", "ACRÉSCIMOS", "DESCONTOS"})
        EXPECT_FALSE(s.contains(QString::fromUtf8(ausente))) << ausente;
    EXPECT_TRUE(s.contains(TReciboTextoNFCe::Agradecimento()));
}

} // namespace
