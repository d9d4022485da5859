/*
 * Builds the text of a 64-column sale receipt and reads the data it prints. Ler fills a
 * TDadosReciboTexto from the company and user sessions, the clock, the sale's VIEW_VENDAS row, its
 * items and its store-credit and cheque receivables. Montar then turns that record into lines with
 * no database access of its own, so Ler must run first. The helpers below pad, align and centre
 * text against the receipt width N.
 */
#include "fiscal/manutencao/TReciboTextoNFCe.h"

#include "catalogue/produtos/ProdutoBalanca.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "pos/pagamento/TRegistraPgtPDV.h"
#include "pos/recibos/TextoRecibo.h"

namespace {

// N is the receipt width. linha's default length and centro both use it, so changing Colunas moves
// every full-width rule and every centred line.
constexpr int N = TReciboTextoNFCe::Colunas;

// L and R are the left- and right-aligned fields that every column of the receipt is built from;
// the widths passed to them are what keep the columns lined up.
QString L(const QString& ATexto, int ATamanho) { return TUtilitarios::AlinhaEsquerda(ATexto, ATamanho); }
QString R(const QString& ATexto, int ATamanho) { return TUtilitarios::AlinhaDireita(ATexto, ATamanho); }
QString valor(Currency AValor) { return FormatFloat(u"###,##0.00", AValor); }
QString linha(QChar ACaracter, int ATamanho = N) { return QString(ATamanho, ACaracter); }

// Centred in the receipt's width with blanks on both sides, cut at that width.
QString centro(const QString& ATexto)
{
    // Half of the free width goes before the text. For example, a 20-character text gets (64 - 20)
    // / 2 = 22 blanks in front. A text wider than N would give a negative count, so it is clamped
    // to 0.
    const qsizetype esquerda = std::max<qsizetype>(0, (N - ATexto.size()) / 2);
    return L(QString(esquerda, u' ') + ATexto, N);
}

// A label on the left and an amount of eight columns on the right.
QString total(const QString& ARotulo, const QString& AValor) { return L(ARotulo, 54) + R(AValor, 8); }

// Each instalment becomes one 43-column line: a blank, the document in 12, 4 blanks, the due date
// in 10, 6 blanks and the value in 10, matching the header printed just before the call.
void parcelas(QStringList& AL, const std::vector<TParcelaReciboTexto>& AParcelas)
{
    for (const TParcelaReciboTexto& p : AParcelas)
        AL << u' ' + L(p.DOCUMENTO, 12) + QString(4, u' ') +
                  L(FormatDateTime(u"dd/mm/yyyy", TDateTime::fromDate(p.VENCIMENTO)), 10) + QString(6, u' ') +
                  R(valor(p.VALOR), 10);
}

} // namespace

// The sections come in a fixed order: company, sale number and time, customer, items, totals,
// payments, instalments with signature, and footer. The customer line, the surcharge and discount
// lines, and the instalment block appear only when their values call for them.
QStringList TReciboTextoNFCe::Montar(const TDadosReciboTexto& d)
{
    QStringList l;
    l << linha(u'-') << d.RAZAO_SOCIAL << QStringLiteral("CNPJ: ") + d.CNPJ + QStringLiteral(" - IE: ") + d.INSC_ESTADUAL
      << d.END_ENDERECO + QStringLiteral(" - ") + d.END_BAIRRO + QStringLiteral(" - ") + d.END_CIDADE +
             QStringLiteral(" - ") + d.END_UF
      << linha(u'-') << QStringLiteral("COMPROVANTE DE VENDA: ") + QString::number(d.CODIGO)
      << QStringLiteral(" Data: ") + d.Momento.date().toString(QStringLiteral("dd/MM/yyyy")) +
             QStringLiteral(" - Hora: ") + d.Momento.time().toString(QStringLiteral("HH:mm:ss"));
    // The customer line is printed only when the sale has a customer code above 0. The name is
    // added only when it is not empty, so a customer with a blank name shows the CPF/CNPJ alone.
    if (d.CODIGO_CLIENTE > 0) {
        QString cliente = QStringLiteral("CNPJ/CPF: ") + d.CLIENTE_CPF_CNPJ;
        if (!d.CLIENTE_NOME.isEmpty())
            cliente += QStringLiteral(" - Nome: ") + d.CLIENTE_NOME;
        l << centro(cliente);
    }
    l << linha(u'=') << centro(QStringLiteral("ITEM CODIGO        DESCRICAO        UN  QTDE   VL UNIT  VL TOTAL"))
      << linha(u'-');
    for (const TItemReciboTexto& i : d.Itens) {
        // Weighed items (Pesado) get their quantity in TextoRecibo's weighed format rather than
        // the plain one.
        const QString qtde = TextoRecibo::Quantidade(i.QUANTIDADE, i.Pesado);
        // Including the final blank, the fields add up to 4+1+13+1+16+1+2+1+5+1+9+10+1 = 65
        // columns. trimmed() drops the outer blanks before centring, so a full line of 64 gets no
        // left padding.
        const QString texto = L(TUtilitarios::ZeroEsquerda(QString::number(i.ITEM), 4), 4) + u' ' +
                              L(i.CODIGOBARRA, 13) + u' ' + L(i.DESCRICAO, 16) + u' ' + L(i.UND, 2) + u' ' +
                              R(qtde, 5) + u' ' + R(valor(i.VLR_UNIT), 9) + R(valor(i.VLR_TOTAL), 10) + u' ';
        l << centro(texto.trimmed());
    }
    l << linha(u'-');
    l << total(QStringLiteral(" QTDE. TOTAL DE ITENS:"), FormatFloat(u"###,##0", d.QTDE_PRODUTOS))
      << total(QStringLiteral(" VALOR TOTAL R$:"), valor(d.VALOR_PRODUTOS));
    // The surcharge and discount lines are printed only for positive amounts. VALOR A PAGAR is
    // always printed, so a sale with neither goes straight from VALOR TOTAL to it.
    if (d.VALOR_ACRESCIMO > Currency(0))
        l << total(QStringLiteral(" ACRÉSCIMOS (") + d.NATUREZA_ACRESCIMO.left(40) + QStringLiteral("): "),
                   valor(d.VALOR_ACRESCIMO));
    if (d.VLR_DESCONTO > Currency(0))
        l << total(QStringLiteral(" DESCONTOS:"), valor(d.VLR_DESCONTO));
    l << total(QStringLiteral(" VALOR A PAGAR R$:"), valor(d.TOTAL_NF));

    // The payments as the counter's receipt prints them, PIX included.
    // The store credit's down payment is printed with the cash it was handed over in, and left out
    // of what the instalments still owe, as the sale's document declares them.
    l << TextoRecibo::LinhasPagamento(
        {d.VALOR_DINHEIRO, d.VALOR_PIX, d.VALOR_CARTAO_DEBITO, d.VALOR_CARTAO_CREDITO, d.TROCO, d.ENTRADA});

    // A default-constructed Currency is the zero that the receivable totals are compared against.
    const Currency zero;
    // The instalment block appears when either kind of receivable exists. Both summary lines are
    // printed even when one of the totals is zero.
    if (d.TotalCrediario > zero || d.TotalCheque > zero) {
        // The store-credit amount leaves out the down payment. For example, TotalCrediario 300.00
        // with ENTRADA 100.00 prints 200.00, while the 100.00 appears among the cash payments
        // above.
        l << linha(u'-') << L(QStringLiteral(" PARCELAMENTO:"), 23) + R(QStringLiteral("VALOR A PAGAR:"), 40)
          << L(d.FORMA_PAGTO_NOME, 53) + R(valor(d.TotalCrediario - d.ENTRADA), 8) + QStringLiteral("  ")
          << L(QStringLiteral("Cheque"), 53) + R(valor(d.TotalCheque), 8) + QStringLiteral("  ");
        if (d.TotalCrediario > zero) {
            l << linha(u'-') << L(QStringLiteral(" PARCELA:        VENCIMENTO:          VALOR:"), N);
            parcelas(l, d.Parcelas);
        }
        if (d.TotalCheque > zero) {
            l << QString() << L(QStringLiteral(" Nº Cheque:        VENCIMENTO:          VALOR:"), N);
            parcelas(l, d.Cheques);
        }
        // Three empty lines leave room to sign above the 50-dash rule.
        l << QString() << QString() << QString() << linha(u'-', 50) << L(QStringLiteral(" ASSINATURA DO CLIENTE:"), 50)
          << QString();
    }

    // The store and register numbers are zero-filled to three places. The three empty lines at the
    // end give the paper room to advance before it is cut or torn.
    l << linha(u'-')
      << QStringLiteral(" LOJA: ") + TUtilitarios::ZeroEsquerda(QString::number(d.EMPRESA), 3) +
             QStringLiteral(" - CAIXA: ") + TUtilitarios::ZeroEsquerda(QString::number(d.ID_CAIXA), 3) +
             QStringLiteral(" - OPERADOR(A): ") + d.Operador
      << linha(u'=') << QStringLiteral("Zavo") << Agradecimento() << linha(u'=') << QString() << QString() << QString();
    return l;
}

// The company, the operator and Momento are filled even when the sale does not exist; only then
// does the function return with CODIGO still 0. Without an active company session, EMPRESA stays
// 0, and that 0 is also what the receivables query below filters on.
TDadosReciboTexto TReciboTextoNFCe::Ler(int ACodigoVenda)
{
    TDadosReciboTexto d;
    Connection& conexao = ConexaoDoPrograma();
    if (SessaoEmpresa) {
        const TDadosEmpresa& e = SessaoEmpresa->DadosEmpresa();
        d.EMPRESA = e.EMPRESA;
        d.RAZAO_SOCIAL = e.RAZAO_SOCIAL;
        d.CNPJ = e.CNPJ;
        d.INSC_ESTADUAL = e.INSC_ESTADUAL;
        d.END_ENDERECO = e.END_ENDERECO;
        d.END_BAIRRO = e.END_BAIRRO;
        d.END_CIDADE = e.END_CIDADE;
        d.END_UF = e.END_UF;
    }
    if (SessaoUsuario)
        d.Operador = SessaoUsuario->NomeUsuario();
    // Momento is the time of printing, not of the sale, and it is what the receipt's Data and Hora
    // show.
    d.Momento = Clock::now();

    Query v(conexao, QStringLiteral("SELECT * FROM VIEW_VENDAS WHERE CODIGO = :CODIGO"));
    v.param(QStringLiteral("CODIGO")).setInteger(ACodigoVenda);
    v.open();
    if (v.isEmpty())
        return d;
    // texto trims the field's text and quantia reads the field as Currency; both read the current
    // row of v, so they are only valid until v.close().
    auto texto = [&v](const char* c) { return v.field(QString::fromLatin1(c)).asString().trimmed(); };
    auto quantia = [&v](const char* c) { return v.field(QString::fromLatin1(c)).asCurrency(); };
    d.CODIGO = ACodigoVenda;
    d.CODIGO_CLIENTE = v.field(QStringLiteral("CODIGO_CLIENTE")).asInteger();
    d.CLIENTE_CPF_CNPJ = texto("CLIENTE_CPF_CNPJ");
    d.CLIENTE_NOME = texto("CLIENTE_NOME");
    d.QTDE_PRODUTOS = quantia("QTDE_PRODUTOS");
    d.VALOR_PRODUTOS = quantia("VALOR_PRODUTOS");
    d.VALOR_ACRESCIMO = quantia("VALOR_ACRESCIMO");
    d.NATUREZA_ACRESCIMO = texto("NATUREZA_ACRESCIMO");
    d.VLR_DESCONTO = quantia("VLR_DESCONTO");
    d.TOTAL_NF = quantia("TOTAL_NF");
    d.VALOR_DINHEIRO = quantia("VALOR_DINHEIRO");
    d.VALOR_CARTAO_DEBITO = quantia("VALOR_CARTAO_DEBITO");
    d.VALOR_CARTAO_CREDITO = quantia("VALOR_CARTAO_CREDITO");
    d.VALOR_PIX = quantia("VALOR_PIX");
    d.TROCO = quantia("TROCO");
    d.ID_CAIXA = v.field(QStringLiteral("ID_CAIXA")).asInteger();
    d.FORMA_PAGTO_NOME = texto("FORMA_PAGTO_NOME");
    v.close();

    // The LEFT JOIN keeps items whose product is no longer in CAD_PRODUTOS. COALESCE prints the
    // catalogue's current description when the product exists and the one stored with the sale
    // otherwise. ORDER BY ITEM gives the receipt's order.
    Query i(conexao, QStringLiteral(
        "select VD.codigo, vd.item, vd.id_produto, vd.codigobarra, vd.und, vd.vlr_unit, vd.quantidade, vd.vlr_total, "
        "vd.balanca, COALESCE(PRO.descricao, VD.descricao) AS DESCRICAO FROM vendas_itens VD LEFT JOIN CAD_PRODUTOS "
        "PRO ON PRO.CODIGO = VD.ID_PRODUTO WHERE VD.codigo = :codigo ORDER BY VD.ITEM"));
    i.param(QStringLiteral("CODIGO")).setInteger(ACodigoVenda);
    for (i.open(); !i.eof(); i.next())
        d.Itens.push_back({i.field(QStringLiteral("ITEM")).asInteger(),
                           i.field(QStringLiteral("CODIGOBARRA")).asString().trimmed(),
                           i.field(QStringLiteral("DESCRICAO")).asString().trimmed(),
                           i.field(QStringLiteral("UND")).asString().trimmed(),
                           i.field(QStringLiteral("QUANTIDADE")).asCurrency(),
                           i.field(QStringLiteral("VLR_UNIT")).asCurrency(),
                           i.field(QStringLiteral("VLR_TOTAL")).asCurrency(),
                           ProdutoBalanca::DeBalanca(i.field(QStringLiteral("BALANCA")).asString())});
    i.close();

    d.TotalCrediario = TUtilitarios::SQLGetValorParcelas(ACodigoVenda, QStringLiteral("CREDITOLOJA"));
    d.TotalCheque = TUtilitarios::SQLGetValorParcelas(ACodigoVenda, QStringLiteral("CHEQUE"));
    d.ENTRADA = d.TotalCrediario > Currency() ? TRegistraPgtPDV::EntradaDaVenda(ACodigoVenda, d.TotalCrediario)
                                              : Currency();
    // The query is prepared once and reused for both kinds, with its parameters set again on each
    // round. Rows marked COMPLEMENTAR = 'SIM' are excluded, and a NULL counts as 'NAO'. Rows come
    // by due date, then by document.
    Query p(conexao, QStringLiteral("SELECT DOCUMENTO, VENCIMENTO, VALOR FROM FIN_CTARECEBER WHERE EMPRESA = :EMPRESA "
                                    "AND IDVENDA = :VENDA AND ESPECIE = :ESPECIE AND COALESCE(COMPLEMENTAR, 'NAO') <> 'SIM' "
                                    "ORDER BY VENCIMENTO, DOCUMENTO"));
    for (const char* especie : {"CREDITOLOJA", "CHEQUE"}) {
        // CHEQUE rows go to Cheques and CREDITOLOJA rows go to Parcelas, which Montar prints under
        // separate headers.
        auto& destino = QByteArrayView(especie) == "CHEQUE" ? d.Cheques : d.Parcelas;
        p.param(QStringLiteral("EMPRESA")).setInteger(d.EMPRESA);
        p.param(QStringLiteral("VENDA")).setInteger(ACodigoVenda);
        p.param(QStringLiteral("ESPECIE")).setString(QString::fromLatin1(especie));
        for (p.open(); !p.eof(); p.next())
            destino.push_back({p.field(QStringLiteral("DOCUMENTO")).asString().trimmed(),
                               p.field(QStringLiteral("VENCIMENTO")).asDateTime().date(),
                               p.field(QStringLiteral("VALOR")).asCurrency()});
        p.close();
    }
    return d;
}
