#pragma once

// Sales of the fiscal test shop turned into documents, for the tests of the two builders. The
// shop gets an address, CFOP descriptions and its regime; NF-e sales are made through the
// wizard's own item computation and totals, NFC-e sales as rows with the point-of-sale columns.
// Every built document is generated, signed with the test certificate, checked against the
// shipped schema, the local rejection rules and xmlsec1, and saved under
// <build>/test-output/builders.

#include <ostream>

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>

#include "tests/support/TLojaFiscalTeste.h"

class NotaFiscal;
struct TNFe;

// A sale of a product bought with ST retained earlier (comprasComRetido), as the NF-e and the NFC-e
// repeat it: the product sold (0 the box, 1 the unit, 2 never bought, 3 bought with the ST its
// supplier retained as substitute only, 4 bought with no ST), its quantity and the figures the
// document must carry for it.
struct CasoRetido
{
    const char* nome;
    int regime;
    int cst;
    int csosn;
    int qual;
    const char* quantidade;
    const char* vBCSTRet;
    const char* vICMSSTRet;
    const char* vICMSSubstituto;
};
inline void PrintTo(const CasoRetido& c, std::ostream* os) { *os << c.nome; }

class VendasFiscaisTeste : public TLojaFiscalTeste
{
public:
    using Colunas = QList<QPair<QString, QVariant>>;

protected:

    // One item for vendaNFe: product, quantity, unit price and discount per cent as text, the
    // wizard's rates and the other columns of the row.
    struct ItemVenda
    {
        int produto = 0;
        const char* quantidade = "1";
        const char* unitario = "10";
        const char* desconto = "0";
        const char* icms = "18";
        int cstPis = 1;
        Colunas colunas = {};
    };

    // The shop with its address, regime (1 Simples Nacional, 3 normal) and reform switch.
    void montar(int regime = 3, bool reforma = false);
    // The shop as the NF-e wizard's logic takes it (montar), on terminal "CAIXA-01": the NCM of
    // produto() in the NCM table and the customer's CFOP 5102.
    void montarAssistente();
    // Changes the company's columns and reloads its session.
    void empresaColunas(const Colunas& colunas);
    // A product of company 1 (NCM 22030000, origin 0) with the columns given; its CODIGO.
    int produto(const Colunas& colunas = {});
    // INSERT of one row; the value of `retorno` when named.
    QVariant inserir(const QString& tabela, const Colunas& colunas, const QString& retorno = QString());
    // Purchases with ST retained earlier, for the sales that repeat it: `caixa` bought as 2 boxes
    // of 12 (VBCSTRET 240, VICMSSTRET 43,20, VICMSSUBSTITUTO 12: 10 / 1,80 / 0,50 a unit) from
    // supplier 1, then `unidade` as 10 units (120 / 21,60 / 12) from supplier 2 with the same
    // supplier's code "FAB-60"; later still `caixa` in company 2, in a purchase not posted and in
    // one its supplier cancelled (999 each, never repeated by company 1's sales). `substituto`, when
    // given, bought as 4 units under CST 10 (VBCST 80, VICMSST 14,40, no retained figures);
    // `semSt` as 3 units with no ST at all.
    void comprasComRetido(int caixa, int unidade, int substituto = 0, int semSt = 0);
    // A sale of the shop's customer (CFOP 5102, today, number `numero`, paid in cash) with the items computed
    // by the wizard's chain and the totals stored by it; the sale's columns given override.
    int vendaNFe(const QList<ItemVenda>& itens, const Colunas& venda = {}, int numero = 101);

    // Generates, signs, checks and saves document 0 of the collection: true when every check
    // passed. `regras` false expects the local rules to fail and returns their report in `erros`.
    void conferir(NotaFiscal& nota, const QString& nome, bool regras = true);
    // The schema's complaint of the generated document (empty when it is valid).
    [[nodiscard]] QStringList errosEsquema(NotaFiscal& nota);
    // The payment form of kind "FPDINHEIRO" that vendaNFe gives a sale.
    [[nodiscard]] int formaDinheiro() const { return FDinheiro; }
    // A payment form of each kind the shop sells with, by TIPO_PAGAMENTO: the cash one, the
    // store's own, a PIX and a cheque form added here.
    [[nodiscard]] QMap<QString, int> formasDaLoja();

private:
    int FDinheiro = 0;
};
