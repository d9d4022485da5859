#pragma once

// The payment tests' shop: company 1 with its PIX bank account (account 1) and key, customer 50 with a CPF, the
// store-credit methods (2 instalments with 10 % surcharge; 0/30/60 days), the card methods (debit
// in 1 day; credit in 30/60/90 days), the seeded brands and one whose IDFIS 950 differs from
// its ID 900 and an open sale of 100,00 issued on 31/07/2025.

#include "platform/db/Query.h"
#include "tests/pos/caixa/CaixaTeste.h"

class PagamentoTeste : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 1, PIX_CHAVE = '11222333000181', "
                                "END_CIDADE = 'São Paulo', END_CEP = '01001-000'"));
        // PIX_IDBANCO names the company's own bank account, as the company settings write it.
        conta(1, "0");
        empresa.DefinirEmpresaAtiva(1);
        empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
        executar(QStringLiteral("INSERT INTO CAD_CLIENTES (CODIGO, EMPRESA, NOME, CPF_CNPJ, ATIVO) VALUES "
                                "(50, 1, 'MARIA DA SILVA', '52998224725', 'SIM')"));
        formaParcelas = forma("CREDIARIO 2X", "FPCREDITOLOJA", {30, 60}, "10");
        formaTres = forma("CREDIARIO 3X", "FPCREDITOLOJA", {0, 30, 60});
        formaDebito = forma("DEBITO", "FPCARTAODEBITO", {1});
        formaCredito = forma("CREDITO 3X", "FPCARTAOCREDITO", {30, 60, 90});
        executar(QStringLiteral("INSERT INTO CAD_BANDEIRACARTAO (ID, BANDEIRA, IDFIS) VALUES (900, 'BANDEIRA DA CASA', 950)"));
        venda = inserirVenda();
        executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 100, VALOR_PRODUTOS = 100, EMISSAO = '2025-07-31', "
                                "NUMERO_NOTAFISCAL = 321, ID_CLIENTE = 50, ID_VENDEDOR = 7 WHERE CODIGO = :V"),
                 {{"V", venda}});
    }

    // A payment method with its schedule; returns its CODIGO.
    int forma(const char* nome, const char* tipo, std::initializer_list<int> dias, const char* acrescimo = "0",
              const char* minima = "0", int vencimentoDia = 0)
    {
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO CAD_FORMAPAGTO (NOME, TIPO_PAGAMENTO, ACRESCIMO, PARCELAMINIMA, "
                                             "VENCIMENTO_DIA) VALUES (:N, :T, :A, :M, :D) RETURNING CODIGO"));
        q.param(QStringLiteral("N")).setString(QString::fromUtf8(nome));
        q.param(QStringLiteral("T")).setString(QString::fromUtf8(tipo));
        q.param(QStringLiteral("A")).setCurrency(dinheiro(acrescimo));
        q.param(QStringLiteral("M")).setCurrency(dinheiro(minima));
        q.param(QStringLiteral("D")).setInteger(vencimentoDia);
        q.execute();
        const int codigo = q.field(0).asInteger();
        for (const int d : dias)
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:C, :D)"), {{"C", codigo}, {"D", d}});
        return codigo;
    }
    void definirFormaVenda(int f)
    {
        executar(QStringLiteral("UPDATE VENDAS SET ID_FORMAPAGTO = :F WHERE CODIGO = :V"), {{"F", f}, {"V", venda}});
    }
    Currency somaCartoes()
    {
        return valorDinheiro(QStringLiteral("SELECT SUM(VALOR) FROM FIN_CARTAO WHERE IDVENDA = :V"), {{"V", venda}});
    }

    int venda = 0;
    int formaParcelas = 0, formaTres = 0, formaDebito = 0, formaCredito = 0;
};
