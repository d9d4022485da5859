#pragma once

// What the tests of the instalments' customer read and write on a sale, added to a fixture of the
// catalogue (`Base`).

#include <QString>

template <class Base>
class TituloAmarradoVenda : public Base
{
protected:
    // The sale's customer and document, then the customer of each of its receivables:
    // "50/52998224725:50,50".
    QString clientes(int venda)
    {
        return this->linhas(QStringLiteral("SELECT COALESCE(ID_CLIENTE, 0) || '/' || COALESCE(CLIENTE_CPFCNPJ, '') || "
                                           "':' || (SELECT LIST(COALESCE(CLIENTE, 0)) FROM FIN_CTARECEBER WHERE "
                                           "IDVENDA = :V) FROM VENDAS WHERE CODIGO = :V"),
                            {{"V", venda}})
            .value(0);
    }
    // The sale's second instalment received at the office. The database now refuses to receive a
    // title of a sale still open: the row is written as the office's receipt left it in older
    // versions.
    void segundaParcelaRecebida(int venda)
    {
        this->executar(QStringLiteral("ALTER TRIGGER FIN_CTARECEBER_VENDA_VIGENTE INACTIVE"));
        this->executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = VALOR, DATA_PAGTO = "
                                      "'2025-07-31', BANCO_CAIXA = 'CAIXA' WHERE IDVENDA = :V AND PARCELA = 2"),
                       {{"V", venda}});
        this->executar(QStringLiteral("ALTER TRIGGER FIN_CTARECEBER_VENDA_VIGENTE ACTIVE"));
    }
};
