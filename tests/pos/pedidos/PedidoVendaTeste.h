/*
 * Extends the cash-register fixture with the rows and helpers the sales order tests share. SetUp
 * runs the base set-up first, then moves company 1 to SP and activates it again, so the CFOP
 * choice has a state to compare against the customer's. It then seeds the customers, payment
 * method, price table and products the editor needs. Tests build their editor on dm, fill its
 * header with novo and find products with produto. They read the stored rows back as pipe-joined
 * strings with itens and totais.
 */
#pragma once

// The sales order tests' set-up on top of the cash-register one: company 1 in SP, NCM 22030000,
// customers 5 (SP) and 6 (RJ), payment method 3, price table 9 holding A1 at 8,5, and products
// A1 "ARROZ" (10,00) and B2 "BATATA" (3,3333).

#include "pos/pedidos/TFrmCadPedidoVendaLogica.h"
#include "tests/pos/caixa/CaixaTeste.h"

using TProduto = TFrmCadPedidoVendaLogica::TProdutoPesquisa;

class PedidoVendaTeste : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET END_UF = 'SP' WHERE EMPRESA = 1"));
        // The company is activated again after the UF update, so the editor sees SP and not the
        // state it had before.
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, END_UF) VALUES (5, 1, 'CLIENTE SP', 'SP')"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, END_UF) VALUES (6, 1, 'CLIENTE RJ', 'RJ')"));
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (3, 'A VISTA')"));
        executar(QStringLiteral("INSERT INTO TPRECO (CODIGO, NOME) VALUES (9, 'ATACADO')"));
        FA = inserirProduto({{"REFERENCIA", QStringLiteral("A1")}, {"DESCRICAO", QStringLiteral("ARROZ")},
                             {"PRC_VENDA", moeda("10")}, {"ESTOQUESALDO", moeda("5")}, {"ATIVO", QStringLiteral("SIM")},
                             {"CFOP_DENTRO_ESTADO", 5102}, {"CFOP_FORA_ESTADO", 6102}});
        FB = inserirProduto({{"REFERENCIA", QStringLiteral("B2")}, {"DESCRICAO", QStringLiteral("BATATA")},
                             {"PRC_VENDA", moeda("3.3333")}, {"ESTOQUESALDO", moeda("5")}, {"ATIVO", QStringLiteral("SIM")}});
        executar(QStringLiteral("INSERT INTO TPRECO_REFERENCIAS (CODIGO, REFERENCIA, PRC_VENDA) VALUES (9, 'A1', 8.5)"));
    }
    // Searches with a throwaway editor, so the caller's editor keeps its state. Returns the first
    // hit, or a default-constructed TProduto when nothing matches.
    TProduto produto(const QString& termo)
    {
        TFrmCadPedidoVendaLogica busca(dm);
        const auto r = busca.PesquisarProduto(termo);
        return r.isEmpty() ? TProduto() : r.first();
    }
    // A new order of customer 5 paid with method 3.
    void novo(TFrmCadPedidoVendaLogica& l, int tabela = 0, int cliente = 5)
    {
        l.NovoPedido();
        l.Cabecalho.CLIENTE = cliente;
        l.Cabecalho.FORMAPAGTO = 3;
        l.Cabecalho.TABELA = tabela;
    }
    // One pipe-joined string per item, ordered by ITEM so that the expected lists compare position
    // by position.
    QStringList itens(int pedido)
    {
        return linhas(QStringLiteral("SELECT ITEM, REFERENCIA, QTDE, VLR_UNIT, DESCONTO, VLR_DESCONTO, VLR_TOTAL, CFOP"
                                     " FROM PEDIDOS_ITENS WHERE CODIGO = :C ORDER BY ITEM"),
                      {{"C", pedido}});
    }
    // Only the header's first row; value(0) gives an empty string when the order does not exist.
    QString totais(int pedido)
    {
        return linhas(QStringLiteral("SELECT QTDE_TOTAL, VLR_PRODUTOS, VLR_DESCONTO, VLR_TOTAL FROM PEDIDOS WHERE CODIGO = :C"),
                      {{"C", pedido}})
            .value(0);
    }
    // The generated ids of A1 and B2, used by tests that update those products by CODIGO.
    int FA = 0;
    int FB = 0;
};
