#pragma once

// The printed sales order: an A4 portrait report on the banded layer. The page header holds the
// company block with the "PEDIDO DE VENDAS" box and the order's rows (order, customer, address,
// contact, people); one detail line per item; the observations and the summary with the gross
// value, the discount, the quantity and the order's total. Shown in the report preview, from
// which it prints or is saved as a PDF.

#include <memory>

#include <QDate>
#include <QString>

#include "platform/db/QueryModel.h"
#include "platform/money/Currency.h"
#include "platform/print/ReportDefinition.h"
#include "platform/print/ReportDocument.h"

class TdmConexao;

class TFrmRelatorioPedido
{
public:
    // The order's header as the report prints it (from VIEW_PEDIDOSVENDAS) and the company's
    // block (from VIEW_EMPRESA).
    struct TCabecalho
    {
        int CODIGO = 0;
        QString DOCUMENTO;
        QDate DATA_PEDIDO;
        QDate DATA_ENTREGA;
        QString CLIENTE_NOME, CLIENTE_CNPJ, CLIENTE_IE;
        QString CLIENTE_ENDERECO, CLIENTE_NUMERO, CLIENTE_BAIRRO, CLIENTE_CEP;
        QString CLIENTE_CIDADE, CLIENTE_CELULAR, CLIENTE_CONTATO, CLIENTE_FONE, CLIENTE_UF, CLIENTE_EMAIL;
        QString VENDEDOR_NOME, TRANSPORTADORA_NOME, FORMA_PAGTO_NOME, OBSERVACAO;
        QString EMP_NOME, EMP_FONE, EMP_SITE;
    };

    explicit TFrmRelatorioPedido(TdmConexao& ADm);
    ~TFrmRelatorioPedido();

    // Reads order ACodigo of the active company and its items; raises when it is not there.
    void Abrir(int ACodigo);
    // The layout for the order read; the gross value is the sum of quantity × unit price,
    // rounded per item.
    [[nodiscard]] ReportDefinition Montar() const;
    // The report laid out over the items.
    [[nodiscard]] ReportDocument Preparar() const;

    [[nodiscard]] const TCabecalho& Cabecalho() const { return FCabecalho; }
    [[nodiscard]] Currency ValorBruto() const { return FValorBruto; }
    [[nodiscard]] QueryModel& QryPeditoItnes() { return *FItens; }

    // The order's report in the current previewer; raises on failure.
    static void Executar(TdmConexao& ADm, int ACodigo);

private:
    TdmConexao& FDm;
    std::unique_ptr<QueryModel> FItens;
    TCabecalho FCabecalho;
    Currency FValorBruto;
};
