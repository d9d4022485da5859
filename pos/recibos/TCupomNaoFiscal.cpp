/*
 * Builds the receipt top to bottom in Linhas from the session company's data and three queries:
 * the sale row, its items, and its receivables. The helpers in the anonymous namespace format
 * single lines into fixed columns. ClienteDoCupom picks the customer from the options and the
 * sale's ID_CLIENTE alone. The instalment and cheque section, with its signature line, appears
 * only when one of their totals is above zero.
 */
#include "pos/recibos/TCupomNaoFiscal.h"

#include <limits>

#include "catalogue/produtos/ProdutoBalanca.h"
#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Errors.h"
#include "platform/money/Format.h"
#include "pos/pagamento/TRegistraPgtPDV.h"
#include "pos/recibos/TextoRecibo.h"

namespace {

using TextoRecibo::Valor;
using U = TUtilitarios;

constexpr int L = TCupomNaoFiscal::Largura;

QString repetir(QChar c, int n) { return QString(n, c); }

// The receipt's amount lines: label in 54, amount in 8.
QString linhaValor(const QString& rotulo, Currency v) { return TextoRecibo::RotuloValor(rotulo, 54, Valor(v), 8); }

// A document that reads as a whole number from 1 to 2147483647.
bool documentoInteiro(const QString& documento)
{
    bool ok = false;
    // Example: "123" passes. "0", "-5" and an 11-digit CPF such as "12345678901" fail, the last
    // because it exceeds the int maximum.
    const qlonglong n = documento.toLongLong(&ok);
    return ok && n >= 1 && n <= std::numeric_limits<int>::max();
}

// One item: ITEM, barcode, description, unit, quantity, unit price and total in their columns
// (64 in all), trimmed and centred. Amounts wider than their columns take room from the
// description.
QString linhaItem(const Query& i)
{
    const QString unitario = Valor(i.field(QStringLiteral("VLR_UNIT")).asCurrency());
    const QString total = Valor(i.field(QStringLiteral("VLR_TOTAL")).asCurrency());
    // The total's column has no blank of its own in front: a total wider than 9 keeps one.
    const int excesso = std::max<int>(0, unitario.size() - 9) + std::max<int>(0, total.size() - 9);
    const bool balanca = ProdutoBalanca::DeBalanca(i.field(QStringLiteral("BALANCA")).asString());
    const QString quantidade =
        TextoRecibo::Quantidade(i.field(QStringLiteral("QUANTIDADE")).asCurrency(), balanca);
    // ITEM 7 prints as "0007".
    const QString linha = U::AlinhaEsquerda(U::ZeroEsquerda(QString::number(i.field(QStringLiteral("ITEM")).asInteger()), 4), 4) +
                          u' ' + U::AlinhaEsquerda(i.field(QStringLiteral("CODIGOBARRA")).asString(), 13) + u' ' +
                          U::AlinhaEsquerda(i.field(QStringLiteral("DESCRICAO")).asString(), std::max(0, 16 - excesso)) +
                          u' ' + U::AlinhaEsquerda(i.field(QStringLiteral("UND")).asString(), 2) + u' ' +
                          TextoRecibo::Direita(quantidade, 5) + u' ' + TextoRecibo::Direita(unitario, 9) +
                          TextoRecibo::Direita(total.size() > 9 ? QString(u' ') + total : total, 10);
    // Trimming first means the padding of the last columns does not count in the centring.
    return TextoRecibo::Centralizar(linha.trimmed(), L);
}

// A receivable line: blank, document 12, 4 blanks, due date 10, 6 blanks, amount 10.
QString linhaReceber(const Query& r)
{
    return u' ' + U::AlinhaEsquerda(r.field(QStringLiteral("DOCUMENTO")).asString(), 12) + repetir(u' ', 4) +
           U::AlinhaEsquerda(DateToStr(r.field(QStringLiteral("VENCIMENTO")).asDateTime()), 10) + repetir(u' ', 6) +
           TextoRecibo::Direita(Valor(r.field(QStringLiteral("VALOR")).asCurrency()), 10);
}

} // namespace

Registros::TClienteRecord TCupomNaoFiscal::ClienteDoCupom(int aIDClienteVenda, const TOpcoes& aOpcoes)
{
    Registros::TClienteRecord cliente;
    // A reprint starts from a default record and skips the screen's customer entirely.
    if (aOpcoes.VendaEmAndamento)
        cliente = aOpcoes.ClienteTela;
    // Example: screen document "123" with sale ID_CLIENTE 5 keeps the screen's customer. A screen
    // CPF "12345678901" is replaced by customer 5.
    const bool manterTela = aOpcoes.VendaEmAndamento && documentoInteiro(aOpcoes.ClienteTela.Documento);
    if (aIDClienteVenda > 0 && !manterTela)
        cliente.GetByID(aIDClienteVenda);
    return cliente;
}

QStringList TCupomNaoFiscal::Linhas(int aIDVenda, const TOpcoes& aOpcoes) const
{
    const TDadosEmpresa& e = SessaoEmpresa->DadosEmpresa();
    // Filtering by company makes a sale of another company read as not found.
    Query v(FConexao, QStringLiteral("SELECT * FROM VENDAS WHERE CODIGO = :ID AND EMPRESA = :EMPRESA"));
    v.param(QStringLiteral("ID")).setInteger(aIDVenda);
    v.param(QStringLiteral("EMPRESA")).setInteger(e.EMPRESA);
    v.open();
    if (v.eof())
        throw InvalidOperationError(QStringLiteral("Venda %1 não encontrada.").arg(aIDVenda));
    auto valor = [&v](const char* coluna) { return v.field(QString::fromLatin1(coluna)).asCurrency(); };
    const Currency zero;

    QStringList l;
    l << repetir(u'-', L) << e.RAZAO_SOCIAL
      << QStringLiteral("CNPJ: ") + e.CNPJ + QStringLiteral(" - IE: ") + e.INSC_ESTADUAL
      << e.END_ENDERECO + QStringLiteral(" - ") + e.END_BAIRRO + QStringLiteral(" - ") + e.END_CIDADE +
             QStringLiteral(" - ") + e.END_UF
      << repetir(u'-', L);

    // A reprint shows when the sale was made, not when it is printed again.
    const TDateTime agora = TDateTime::fromDateTime(Clock::now());
    const TDateTime data = aOpcoes.VendaEmAndamento ? agora : v.field(QStringLiteral("EMISSAO")).asDateTime();
    const TDateTime hora = aOpcoes.VendaEmAndamento ? agora : v.field(QStringLiteral("HORA")).asDateTime();
    l << QStringLiteral("COMPROVANTE DE VENDA: ") + U::ZeroEsquerda(QString::number(aIDVenda), 6)
      << QStringLiteral(" Data: ") + DateToStr(data) + QStringLiteral(" - Hora: ") + TimeToStr(hora);

    const Registros::TClienteRecord cliente =
        ClienteDoCupom(v.field(QStringLiteral("ID_CLIENTE")).asInteger(), aOpcoes);
    // A customer with ID 0 or below prints no customer line, and the name is added only when it is
    // not empty.
    if (cliente.IDCliente > 0) {
        QString texto = QStringLiteral("CNPJ/CPF: ") + cliente.Documento;
        if (!cliente.Nome.isEmpty())
            texto += QStringLiteral(" - Nome: ") + cliente.Nome;
        l << TextoRecibo::Centralizar(texto, L);
    }

    l << repetir(u'=', L) << QStringLiteral("ITEM CODIGO        DESCRICAO        UN  QTDE   VL UNIT  VL TOTAL")
      << repetir(u'-', L);
    // The items are read by sale code alone and printed in ITEM order.
    Query itens(FConexao, QStringLiteral("SELECT ITEM, CODIGOBARRA, DESCRICAO, UND, QUANTIDADE, BALANCA, VLR_UNIT, "
                                         "VLR_TOTAL FROM VENDAS_ITENS WHERE CODIGO = :ID ORDER BY ITEM"));
    itens.param(QStringLiteral("ID")).setInteger(aIDVenda);
    for (itens.open(); !itens.eof(); itens.next())
        l << linhaItem(itens);

    l << repetir(u'-', L)
      << TextoRecibo::RotuloValor(QStringLiteral(" QTDE. TOTAL DE ITENS:"), 54,
                                  FormatFloat(u"###,##0.####", valor("QTDE_PRODUTOS")), 8)
      << linhaValor(QStringLiteral(" VALOR TOTAL R$:"), valor("VALOR_PRODUTOS"));
    if (valor("VALORACRESCIMO") > zero)
        l << linhaValor(QStringLiteral(" ACRÉSCIMOS (") + v.field(QStringLiteral("NATUREZAACRESCIMO")).asString().left(40) +
                            QStringLiteral("): "),
                        valor("VALORACRESCIMO"));
    if (valor("VLR_DESCONTO") > zero)
        l << linhaValor(QStringLiteral(" DESCONTOS:"), valor("VLR_DESCONTO"));
    l << linhaValor(QStringLiteral(" VALOR A PAGAR R$:"), valor("TOTAL_NF"));

    // The store credit's down payment was handed over in cash: printed with the cash, as the
    // sale's document declares it, and left out of what the instalments still owe.
    const Currency crediario = U::SQLGetValorParcelas(aIDVenda, QStringLiteral("CREDITOLOJA"));
    const Currency entrada =
        crediario > zero ? TRegistraPgtPDV::EntradaDaVenda(aIDVenda, crediario) : Currency();
    l << TextoRecibo::LinhasPagamento({valor("VALORDINHEIRO"), valor("VLR_PIX"), valor("VALORCARTAODEBITO"),
                                       valor("VALORCARTAOCREDITO"), valor("TROCO"), entrada});

    // Example: 300 of store credit with 50 down prints 50 among the payment lines and 250 as
    // instalments.
    const Currency parcelas = crediario - entrada;
    const Currency cheques = U::SQLGetValorParcelas(aIDVenda, QStringLiteral("CHEQUE"));
    if (parcelas > zero || cheques > zero) {
        l << repetir(u'-', L)
          << U::AlinhaEsquerda(QStringLiteral(" PARCELAMENTO:"), 23) + U::AlinhaDireita(QStringLiteral("VALOR A PAGAR:"), 40);
        if (parcelas > zero)
            l << TextoRecibo::RotuloValor(U::GetFormaPagamento(v.field(QStringLiteral("ID_FORMAPAGTO")).asInteger()), 53,
                                          Valor(parcelas), 8) +
                     QStringLiteral("  ");
        if (cheques > zero)
            l << TextoRecibo::RotuloValor(QStringLiteral("Cheque"), 53, Valor(cheques), 8) + QStringLiteral("  ");
        // Receivables are matched by company, by the sale number as text in NOTAFISCAL, and by
        // ESPECIE. The same query is reopened for each kind, so each pass closes it before the
        // parameter changes.
        Query r(FConexao, QStringLiteral("SELECT DOCUMENTO, VENCIMENTO, VALOR FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA "
                                         "AND NOTAFISCAL = :NOTAFISCAL AND ESPECIE = :ESPECIE "
                                         "ORDER BY VENCIMENTO, DOCUMENTO, CODIGO"));
        r.param(QStringLiteral("EMPRESA")).setInteger(e.EMPRESA);
        r.param(QStringLiteral("NOTAFISCAL")).setString(QString::number(aIDVenda));
        if (parcelas > zero) {
            l << repetir(u'-', L) << QStringLiteral(" PARCELA:        VENCIMENTO:          VALOR:");
            r.param(QStringLiteral("ESPECIE")).setString(QStringLiteral("CREDITOLOJA"));
            for (r.open(); !r.eof(); r.next())
                l << linhaReceber(r);
            r.close();
        }
        if (cheques > zero) {
            l << QStringLiteral(" ") << QStringLiteral(" Nº Cheque:        VENCIMENTO:          VALOR:");
            r.param(QStringLiteral("ESPECIE")).setString(QStringLiteral("CHEQUE"));
            for (r.open(); !r.eof(); r.next())
                l << linhaReceber(r);
            r.close();
        }
        // The signature block belongs to the instalment section, so a sale paid in full has none.
        l << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ") << repetir(u'-', 50)
          << QStringLiteral(" ASSINATURA DO CLIENTE:") << QStringLiteral(" ");
    }

    // Company and register are zero-padded to 3 digits, so company 7 prints as "007".
    l << repetir(u'-', L)
      << QStringLiteral(" LOJA: ") + U::ZeroEsquerda(QString::number(e.EMPRESA), 3) + QStringLiteral(" - CAIXA: ") +
             U::ZeroEsquerda(QString::number(aOpcoes.IDCaixa), 3) + QStringLiteral(" - OPERADOR(A): ") + aOpcoes.Operador
      << repetir(u'=', L) << QStringLiteral("Zavo") << QStringLiteral("Gestão da loja e frente de caixa")
      << repetir(u'=', L) << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral(" ");
    return l;
}
