/*
 * Runs the checks a sale's NF-e must pass before it is sent, stopping at the first refusal. The
 * order is: product fiscal data, the recipient's contributor indicator and registration, each
 * item's CFOP, each item's taxes against the product as registered now, deferred instalments, and
 * last the whole document built, dated and judged by RegrasLocaisDFe. With the user's consent, the
 * CFOP and tax checks rewrite the items under the draft's lock, then run once more without asking.
 * The Simples Nacional credit rate read at construction is shared with TdmNFe for the build.
 */
#include "fiscal/emissao/TConferenciaPreviaNFe.h"

#include <algorithm>
#include <iterator>

#include <QList>
#include <QMap>
#include <QStringList>

#include "catalogue/partes/TRegrasParte.h"
#include "catalogue/produtos/TDadosFiscaisProduto.h"
#include "core/TDadosEmpresa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/ItemDaVenda.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/CFOPNFe.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "fiscal/emissao/RegrasLocaisDFe.h"
#include "fiscal/emissao/TCalculoImpostosNFe.h"
#include "fiscal/emissao/TEstadoNFe.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/util/FusoHorario.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"

namespace {

const TDadosEmpresa& Empresa()
{
    return SessaoEmpresa->DadosEmpresa();
}

// The sale's columns the checks read.
struct TCabecalho
{
    int ID_CLIENTE = 0;
    int NUMERO_NOTAFISCAL = 0;
    QString OPERACAO;
    QString FINALIDADE;
};

// Columns are read by position, so they must follow the SELECT's order. OPERACAO is trimmed and
// upper-cased so that the comparison with "ENTRADA" does not depend on case. Each check calls this
// again, so it sees rows an earlier check rewrote.
TCabecalho LerCabecalho(Connection& AConexao, int AVenda)
{
    Query q(AConexao, QStringLiteral("SELECT ID_CLIENTE, NUMERO_NOTAFISCAL, OPERACAO, FINALIDADE FROM VENDAS WHERE "
                                     "CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AVenda);
    q.open();
    TCabecalho c;
    c.ID_CLIENTE = q.field(0).asInteger();
    c.NUMERO_NOTAFISCAL = q.field(1).asInteger();
    c.OPERACAO = q.field(2).asString().trimmed().toUpper();
    c.FINALIDADE = q.field(3).asString().trimmed();
    return c;
}

// One item's CFOP that does not fit, and the one offered in its place (0: none).
struct TCFOPItem
{
    int ITEM = 0;
    QString DESCRICAO;
    int CFOP = 0;
    QString Motivo;
    int Proposta = 0;
};

// The item columns the taxes are written to, in the order they are compared and written.
const char* const ColunasImpostos[] = {"ICMS",     "ICMS_ST",       "IPI", "PPIS", "PCOFINS",  "IDCSTPIS", "IDCSTCOFINS",
                                       "BASE_ICMS", "VLR_ICMS",     "BICMS_ST", "VLR_ICMS_ST", "BASE_PIS_ICMS", "VPIS",
                                       "BASE_COFINS_ICMS", "VCOFINS", "BASE_IPI", "VLR_IPI"};

// One item whose taxes its product, as it is now, gives otherwise.
struct TImpostosItem
{
    // Gravado holds the row as stored. Atual starts as a copy of it, with the product's current
    // rates and situations applied and the ICMS chain run again.
    int ITEM = 0;
    QString DESCRICAO;
    ImpostosNFe::TItemNFe Gravado;
    ImpostosNFe::TItemNFe Atual;
    // The item was saved without the product's substitution margin (by an older version, which
    // did not take it, or before the margin was typed in the product), and that alone differs.
    bool SemMargem = false;
};

// Gives every column a Currency so that both items compare uniformly. The integer PIS/COFINS
// situations are wrapped as Currency. Every other name in ColunasImpostos is in the member-pointer
// map.
Currency Coluna(const ImpostosNFe::TItemNFe& AItem, const QString& AColuna)
{
    static const QMap<QString, Currency ImpostosNFe::TItemNFe::*> colunas = {
        {QStringLiteral("ICMS"), &ImpostosNFe::TItemNFe::ICMS},
        {QStringLiteral("ICMS_ST"), &ImpostosNFe::TItemNFe::ICMS_ST},
        {QStringLiteral("IPI"), &ImpostosNFe::TItemNFe::IPI},
        {QStringLiteral("PPIS"), &ImpostosNFe::TItemNFe::PPIS},
        {QStringLiteral("PCOFINS"), &ImpostosNFe::TItemNFe::PCOFINS},
        {QStringLiteral("BASE_ICMS"), &ImpostosNFe::TItemNFe::BASE_ICMS},
        {QStringLiteral("VLR_ICMS"), &ImpostosNFe::TItemNFe::VLR_ICMS},
        {QStringLiteral("BICMS_ST"), &ImpostosNFe::TItemNFe::BICMS_ST},
        {QStringLiteral("VLR_ICMS_ST"), &ImpostosNFe::TItemNFe::VLR_ICMS_ST},
        {QStringLiteral("BASE_PIS_ICMS"), &ImpostosNFe::TItemNFe::BASE_PIS_ICMS},
        {QStringLiteral("VPIS"), &ImpostosNFe::TItemNFe::VPIS},
        {QStringLiteral("BASE_COFINS_ICMS"), &ImpostosNFe::TItemNFe::BASE_COFINS_ICMS},
        {QStringLiteral("VCOFINS"), &ImpostosNFe::TItemNFe::VCOFINS},
        {QStringLiteral("BASE_IPI"), &ImpostosNFe::TItemNFe::BASE_IPI},
        {QStringLiteral("VLR_IPI"), &ImpostosNFe::TItemNFe::VLR_IPI},
    };
    if (AColuna == u"IDCSTPIS")
        return Currency(AItem.IDCSTPIS);
    if (AColuna == u"IDCSTCOFINS")
        return Currency(AItem.IDCSTCOFINS);
    return AItem.*colunas.value(AColuna);
}

// Whether the document declares the item's `AColuna` differently in `AGravado` and `AAtual`. A
// rate is declared only beside a base (the ICMS rate also as the substitution's rate): under a
// situation without one (CST 40, 60...) the stored rate, the product's or the computation's
// zero, is not written, and a difference there alone changes nothing the authority receives.
bool DeclaradoDiferente(const ImpostosNFe::TItemNFe& AGravado, const ImpostosNFe::TItemNFe& AAtual,
                        const QString& AColuna)
{
    // Equal values never count, whatever the column.
    if (Coluna(AGravado, AColuna) == Coluna(AAtual, AColuna))
        return false;
    // True when either item holds a nonzero value in any of the given base columns.
    const auto comBase = [&](std::initializer_list<const char*> ABases) {
        for (const char* base : ABases)
            if (Coluna(AGravado, QLatin1String(base)) != Currency() || Coluna(AAtual, QLatin1String(base)) != Currency())
                return true;
        return false;
    };
    // Example: ICMS 18 stored and 0 computed, with BASE_ICMS and BICMS_ST zero on both sides (CST
    // 40), is not reported. Give either side a base of 100,00 and it is reported.
    if (AColuna == u"ICMS")
        return comBase({"BASE_ICMS", "BICMS_ST"});
    if (AColuna == u"ICMS_ST")
        return comBase({"BICMS_ST"});
    if (AColuna == u"IPI")
        return comBase({"BASE_IPI"});
    if (AColuna == u"PPIS")
        return comBase({"BASE_PIS_ICMS"});
    if (AColuna == u"PCOFINS")
        return comBase({"BASE_COFINS_ICMS"});
    // Bases, values and the situation codes always count when they differ.
    return true;
}

// What the document declares of an item's ICMS, for the message: "base 100,00, ICMS 18,00".
QString DeclaraICMS(const ImpostosNFe::TItemNFe& AItem)
{
    // The ST part is appended only when the item declares a positive ST value.
    QString texto = QStringLiteral("base %1, ICMS %2")
                        .arg(FormatFloat(u"###,###,##0.00", AItem.BASE_ICMS), FormatFloat(u"###,###,##0.00", AItem.VLR_ICMS));
    if (AItem.VLR_ICMS_ST > Currency())
        texto += QStringLiteral(", ICMS ST %1").arg(FormatFloat(u"###,###,##0.00", AItem.VLR_ICMS_ST));
    return texto;
}

} // namespace

TConferenciaPreviaNFe::TConferenciaPreviaNFe(TdmConexao& AConexao, TdmNFe& AModulo, int AVenda)
    : FConexao(AConexao), FModulo(AModulo), FVenda(AVenda)
{
    // The credit rate as the company's settings hold it now (another computer may have changed
    // it since this one chose the company): the items are checked and the document built with it.
    FCreditoSN = RegimeSimplesNacional(Empresa().REGIME_TRIB)
                     ? TDadosFiscaisProduto::AliquotaCreditoSimples(FConexao.DBConexao)
                     : Currency();
    FModulo.CreditoSimplesNacional = FCreditoSN;
}

// The checks run in a fixed order and the first refusal ends the run. The instalment refusal shows
// its own title and returns Pagamento instead of going through recusar, so the caller can tell a
// payment problem from a refusal. The number is read once, before any check rewrites the sale.
TConferenciaPreviaNFe::TResultado TConferenciaPreviaNFe::Conferir()
{
    // A draft an earlier run (or an older version) numbered keeps its number: nothing new is
    // taken, and the text says so rather than that nothing was numbered.
    const int numero = LerCabecalho(FConexao.DBConexao, FVenda).NUMERO_NOTAFISCAL;
    // Shows the refusal plus a line stating whether the draft keeps an earlier number, and yields
    // Recusada.
    const auto recusar = [numero](const QString& AMotivo) {
        const QString nada = numero > 0
                                 ? QStringLiteral("\r\nA NF-e continua com o nº %1, que já tinha; nada foi enviado à "
                                                  "SEFAZ. Corrija e transmita de novo por \"F3 | Transmitir\".")
                                       .arg(numero)
                                 : QStringLiteral("\r\nNada foi numerado nem enviado à SEFAZ. Corrija e transmita de "
                                                  "novo por \"F3 | Transmitir\".");
        TSistemaMensagens::Atencao(AMotivo + nada, QStringLiteral("NF-e não transmitida"));
        return TResultado::Recusada;
    };
    if (const QString r = RecusaProdutos(); !r.isEmpty())
        return recusar(r);
    if (const QString r = RecusaDestinatario(); !r.isEmpty())
        return recusar(r);
    if (const QString r = RecusaCFOP(true); !r.isEmpty())
        return recusar(r);
    if (const QString r = RecusaImpostos(true); !r.isEmpty())
        return recusar(r);
    if (const QString r = TParcelasNFe(FConexao.DBConexao).RecusaEnvioAPrazo(FVenda); !r.isEmpty()) {
        TSistemaMensagens::Atencao(r, QStringLiteral("Parcelas a prazo"));
        return TResultado::Pagamento;
    }
    // The document is built last: it depends on everything the earlier checks may have rewritten.
    if (const QString r = RecusaDocumento(); !r.isEmpty())
        return recusar(r);
    return TResultado::Passou;
}

QString TConferenciaPreviaNFe::RecusaProdutos()
{
    // Passes the credit rate read at construction, so the product check uses the same rate as the
    // tax check and the document.
    return TDadosFiscaisProduto::FalhaDaVenda(FConexao.DBConexao, FVenda, 55, Empresa().REGIME_TRIB, false, FCreditoSN);
}

QString TConferenciaPreviaNFe::RecusaDestinatario()
{
    const TCabecalho venda = LerCabecalho(FConexao.DBConexao, FVenda);
    // A sale with no customer has no recipient to check.
    if (venda.ID_CLIENTE <= 0)
        return {};
    // The indicator as the document declares it (GeracaoDFe::ContribuinteICMS).
    const QString ie = TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("INSC_ESTADUAL"));
    // Only an indicator of 1 is checked further. Any other value passes here.
    if (GeracaoDFe::ContribuinteICMS(TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("CONTRIBUINTE_ICMS")),
                                     ie) != 1)
        return {};
    // Digitos being empty covers a blank registration and one with no digits at all. Both fall to
    // the missing-registration message below.
    if (!GeracaoDFe::Digitos(ie).isEmpty()) {
        // The registration a contributor's document declares, by the customer register's own rule
        // (a row saved by an older version or imported was never checked by it).
        const QString uf = TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("END_UF")).trimmed();
        if (TRegrasParte::InscricaoValida(ie, uf))
            return {};
        return QStringLiteral("O cliente \"%1\" tem a inscrição estadual %2, que não é válida para o estado %3: a SEFAZ "
                              "recusa a NF-e assim.\r\nNo cadastro do cliente, corrija a Inscrição Estadual ou o "
                              "estado (UF) do endereço.")
            .arg(TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("NOME")).trimmed(), ie.trimmed(), uf);
    }
    return QStringLiteral("O cliente \"%1\" está marcado como contribuinte do ICMS e está sem inscrição estadual: a "
                          "SEFAZ recusa a NF-e assim.\r\nNo cadastro do cliente, informe a Inscrição Estadual, ou "
                          "marque-o como isento (2) ou não contribuinte (9) no campo \"Contribuinte ICMS\".")
        .arg(TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("NOME")).trimmed());
}

QString TConferenciaPreviaNFe::RecusaCFOP(bool APerguntar)
{
    const TCabecalho venda = LerCabecalho(FConexao.DBConexao, FVenda);
    const bool entrada = venda.OPERACAO == u"ENTRADA";
    const bool devolucao = venda.FINALIDADE == u"3";
    // Whether the operation stays in the state or crosses to another comes from comparing the
    // company's state with the customer's. Each item's CFOP is judged against that, the direction
    // and whether the sale is a return.
    const CFOPNFe::TDestino destino = CFOPNFe::Destino(
        Empresa().END_UF, TUtilitarios::GetClienteCampo(venda.ID_CLIENTE, QStringLiteral("END_UF")));
    QList<TCFOPItem> erradas;
    {
        Query q(FConexao.DBConexao, QStringLiteral("SELECT ITEM, DESCRICAO, CFOP FROM VENDAS_ITENS WHERE CODIGO = :CODIGO "
                                                   "ORDER BY ITEM"));
        q.param(QStringLiteral("CODIGO")).setInteger(FVenda);
        for (q.open(); !q.eof(); q.next()) {
            TCFOPItem i;
            i.ITEM = q.field(0).asInteger();
            i.DESCRICAO = q.field(1).asString().trimmed();
            i.CFOP = q.field(2).asInteger();
            // An empty reason means the CFOP fits; only items with a reason are collected.
            i.Motivo = CFOPNFe::Recusa(i.CFOP, entrada, destino, devolucao);
            if (!i.Motivo.isEmpty())
                erradas << i;
        }
    }
    if (erradas.isEmpty())
        return {};
    // The code offered, where the CFOP table knows it.
    bool todasComProposta = true;
    // A proposal is kept only if CAD_CFOP has that code; otherwise it becomes 0.
    for (TCFOPItem& i : erradas) {
        i.Proposta = CFOPNFe::Proposta(i.CFOP, entrada, destino, devolucao);
        if (i.Proposta > 0) {
            Query q(FConexao.DBConexao, QStringLiteral("SELECT COUNT(*) FROM CAD_CFOP WHERE CODIGO = :CODIGO"));
            q.param(QStringLiteral("CODIGO")).setInteger(i.Proposta);
            q.open();
            if (q.field(0).asInteger() == 0)
                i.Proposta = 0;
        }
        // The replacement is offered only when every wrong item has one. Otherwise nothing is
        // changed, and the list shows the proposals that exist.
        todasComProposta = todasComProposta && i.Proposta > 0;
    }
    QStringList linhas;
    for (const TCFOPItem& i : erradas)
        linhas << QStringLiteral("item %1 (%2): %3").arg(i.ITEM).arg(i.DESCRICAO, i.Motivo)
                      + (i.Proposta > 0 ? QStringLiteral("; serve o %1").arg(i.Proposta) : QString());
    // The recursive call passes false, so the re-check never asks again. It returns empty when
    // every replaced CFOP now fits, or else the plain refusal.
    if (APerguntar && todasComProposta
        && TSistemaMensagens::Confirmar(QStringLiteral("Os CFOP destes itens não combinam com a NF-e:\r\n- ")
                                            + linhas.join(QStringLiteral("\r\n- "))
                                            + QStringLiteral("\r\n\r\nTrocar cada um pelo CFOP que serve?"),
                                        QStringLiteral("CFOP dos itens"))) {
        // Under the draft's lock, as every write of the wizard; the header names the first one.
        TransactionGuard guarda(FConexao.DBConexao);
        TEstadoNFe::TravarRascunho(FConexao.DBConexao, FVenda);
        // The condition CFOP = :ANTES changes only rows still holding the code read above. A row
        // changed meanwhile keeps its value, and the re-check reports it.
        Query item(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS_ITENS SET CFOP = :CFOP WHERE CODIGO = :CODIGO AND "
                                                      "ITEM = :ITEM AND CFOP = :ANTES"));
        for (const TCFOPItem& i : erradas) {
            item.param(QStringLiteral("CFOP")).setInteger(i.Proposta);
            item.param(QStringLiteral("CODIGO")).setInteger(FVenda);
            item.param(QStringLiteral("ITEM")).setInteger(i.ITEM);
            item.param(QStringLiteral("ANTES")).setInteger(i.CFOP);
            item.execute();
        }
        Query cabecalho(FConexao.DBConexao, QStringLiteral("UPDATE VENDAS SET CFOP = :CFOP WHERE CODIGO = :CODIGO"));
        cabecalho.param(QStringLiteral("CFOP")).setInteger(erradas.first().Proposta);
        cabecalho.param(QStringLiteral("CODIGO")).setInteger(FVenda);
        cabecalho.execute();
        guarda.commit();
        return RecusaCFOP(false);
    }
    return QStringLiteral("Os CFOP destes itens não combinam com a NF-e:\r\n- ") + linhas.join(QStringLiteral("\r\n- "))
           + QStringLiteral("\r\nCorrija a coluna CFOP dos itens (página de itens do assistente).");
}

// Each item row is read into Gravado, then recomputed from its product's current register into
// Atual. The two are compared on ColunasImpostos through DeclaradoDiferente. Items that differ are
// listed in two groups: a changed register, or only a missing ST margin. On consent, all listed
// items are rewritten from Atual and the sale totals are recomputed in one transaction.
QString TConferenciaPreviaNFe::RecusaImpostos(bool APerguntar)
{
    Connection& conexao = FConexao.DBConexao;
    // The calculator is built here, on the same connection. It gives the context readings and, on
    // consent, the totals update.
    TCalculoImpostosNFe calculo(conexao);
    QList<TImpostosItem> diferentes;
    {
        Query q(conexao, QStringLiteral("SELECT * FROM VENDAS_ITENS WHERE CODIGO = :CODIGO ORDER BY ITEM"));
        q.param(QStringLiteral("CODIGO")).setInteger(FVenda);
        for (q.open(); !q.eof(); q.next()) {
            const auto m = [&q](const char* c) { return q.field(QString::fromLatin1(c)).asCurrency(); };
            TImpostosItem d;
            d.ITEM = q.field(QStringLiteral("ITEM")).asInteger();
            d.DESCRICAO = q.field(QStringLiteral("DESCRICAO")).asString().trimmed();
            ImpostosNFe::TItemNFe& g = d.Gravado;
            g.ID_PRODUTO = q.field(QStringLiteral("ID_PRODUTO")).asInteger();
            g.QUANTIDADE = m("QUANTIDADE");
            g.VLR_UNIT = m("VLR_UNIT");
            g.VLR_DESCONTO = m("VLR_DESCONTO");
            g.VLR_TOTAL = m("VLR_TOTAL");
            g.VLR_OUTROS = m("VLR_OUTROS");
            g.ICMS_ST = m("ICMS_ST");
            g.ID_CST_IBS_CBS = q.field(QStringLiteral("ID_CST_IBS_CBS")).asInteger();
            g.ALIQ_IBS_UF = m("ALIQ_IBS_UF");
            g.ALIQ_IBS_MUN = m("ALIQ_IBS_MUN");
            g.ALIQ_CBS = m("ALIQ_CBS");
            g.ALIQ_IS = m("ALIQ_IS");
            g.ICMS = m("ICMS");
            g.IPI = m("IPI");
            g.PPIS = m("PPIS");
            g.PCOFINS = m("PCOFINS");
            g.IDCSTPIS = q.field(QStringLiteral("IDCSTPIS")).asInteger();
            g.IDCSTCOFINS = q.field(QStringLiteral("IDCSTCOFINS")).asInteger();
            g.BASE_ICMS = m("BASE_ICMS");
            g.VLR_ICMS = m("VLR_ICMS");
            g.BICMS_ST = m("BICMS_ST");
            g.VLR_ICMS_ST = m("VLR_ICMS_ST");
            g.BASE_PIS_ICMS = m("BASE_PIS_ICMS");
            g.VPIS = m("VPIS");
            g.BASE_COFINS_ICMS = m("BASE_COFINS_ICMS");
            g.VCOFINS = m("VCOFINS");
            g.BASE_IPI = m("BASE_IPI");
            g.VLR_IPI = m("VLR_IPI");
            // Items with zero or negative quantity are not checked.
            if (g.QUANTIDADE <= Currency())
                continue;
            // The rates and PIS/COFINS situations the item takes from its product when it is
            // saved, then the item's taxes on its own quantity, price and discount.
            Query produto(conexao, ItemDaVenda::SqlProduto());
            produto.param(QStringLiteral("CODIGO")).setInteger(g.ID_PRODUTO);
            produto.param(QStringLiteral("EMPRESA")).setInteger(Empresa().EMPRESA);
            produto.open();
            // An item whose product the company's product query does not return is not checked.
            if (produto.isEmpty())
                continue;
            ImpostosNFe::TItemNFe& a = d.Atual;
            // Copying the stored item keeps its quantity, price, discount, totals and IBS/CBS
            // data. Only the product's rates and PIS/COFINS situations are replaced before the
            // recomputation.
            a = g;
            a.ICMS = produto.field(QStringLiteral("ALIQ_ICMS")).asCurrency();
            a.ICMS_ST = produto.field(QStringLiteral("ALIQ_ICMS1")).asCurrency();
            a.IPI = produto.field(QStringLiteral("ALIQ_IPI")).asCurrency();
            a.PPIS = produto.field(QStringLiteral("ALIQ_PIS")).asCurrency();
            a.PCOFINS = produto.field(QStringLiteral("ALIQ_COFINS")).asCurrency();
            a.IDCSTPIS = produto.field(QStringLiteral("ID_CST_PIS")).asInteger();
            a.IDCSTCOFINS = produto.field(QStringLiteral("ID_CST_COFINS")).asInteger();
            (void)ImpostosNFe::CalcularICMS(a, calculo.LerContexto(a));
            // The item keeps the product's rate and PIS/COFINS situations as saving it writes
            // them (the computation's own forms of them are not stored).
            a.ICMS = produto.field(QStringLiteral("ALIQ_ICMS")).asCurrency();
            a.IDCSTPIS = produto.field(QStringLiteral("ID_CST_PIS")).asInteger();
            a.IDCSTCOFINS = produto.field(QStringLiteral("ID_CST_COFINS")).asInteger();
            // True when any tax column is declared differently from the stored item. The column
            // order does not affect the result.
            const auto difere = [&g](const ImpostosNFe::TItemNFe& AOutro) {
                return std::any_of(std::begin(ColunasImpostos), std::end(ColunasImpostos), [&](const char* coluna) {
                    return DeclaradoDiferente(g, AOutro, QLatin1String(coluna));
                });
            };
            if (difere(a)) {
                // The same computation with the margin the item holds: when nothing else differs,
                // the item lacks only the product's margin, and the product need not have changed.
                if (g.ICMS_ST <= Currency() && a.ICMS_ST > Currency()) {
                    ImpostosNFe::TItemNFe semMargem = a;
                    semMargem.ICMS_ST = g.ICMS_ST;
                    (void)ImpostosNFe::CalcularICMS(semMargem, calculo.LerContexto(semMargem));
                    semMargem.ICMS = a.ICMS;
                    semMargem.IDCSTPIS = a.IDCSTPIS;
                    semMargem.IDCSTCOFINS = a.IDCSTCOFINS;
                    d.SemMargem = !difere(semMargem);
                }
                // An item is listed whichever group it falls in. SemMargem only picks its message.
                diferentes << d;
            }
            produto.close();
        }
    }
    if (diferentes.isEmpty())
        return {};
    QStringList mudou, semMargem;
    for (const TImpostosItem& d : diferentes)
        (d.SemMargem ? semMargem : mudou)
            << QStringLiteral("item %1 (%2): %3 gravados; pelo cadastro atual do produto, %4")
                   .arg(d.ITEM)
                   .arg(d.DESCRICAO, DeclaraICMS(d.Gravado), DeclaraICMS(d.Atual));
    QStringList partes;
    if (!mudou.isEmpty())
        partes << QStringLiteral("Os impostos destes itens foram calculados com o produto como ele era, e o "
                                 "cadastro mudou depois:\r\n- ")
                      + mudou.join(QStringLiteral("\r\n- "));
    if (!semMargem.isEmpty())
        partes << QStringLiteral("Estes itens foram gravados sem a MVA do produto (por uma versão anterior do programa, "
                                 "que não a levava para a nota, ou antes de a MVA ser informada no cadastro); os "
                                 "impostos do item foram recalculados pelo programa com a substituição tributária "
                                 "pela MVA:\r\n- ")
                      + semMargem.join(QStringLiteral("\r\n- "));
    const QString lista = partes.join(QStringLiteral("\r\n"));
    if (APerguntar
        && TSistemaMensagens::Confirmar(lista + QStringLiteral("\r\n\r\nCalcular de novo os impostos destes itens pelo "
                                                               "cadastro atual?"),
                                        QStringLiteral("Impostos dos itens"))) {
        // Under the draft's lock, as every write of the wizard; the sale's totals in the same
        // transaction.
        TransactionGuard guarda(conexao);
        // TravarRascunho is called inside the transaction, before the first UPDATE.
        TEstadoNFe::TravarRascunho(conexao, FVenda);
        QStringList atribuicoes;
        for (const char* coluna : ColunasImpostos)
            atribuicoes << QStringLiteral("%1 = :%1").arg(QLatin1String(coluna));
        Query item(conexao, QStringLiteral("UPDATE VENDAS_ITENS SET ") + atribuicoes.join(QStringLiteral(", "))
                                + QStringLiteral(" WHERE CODIGO = :CODIGO AND ITEM = :ITEM"));
        // Items in both groups are rewritten from Atual. A SemMargem item therefore takes the
        // values computed with the product's margin.
        for (const TImpostosItem& d : diferentes) {
            for (const char* coluna : ColunasImpostos) {
                const QString nome = QLatin1String(coluna);
                // The situation columns are integers in the row, so the Currency from Coluna is
                // turned back with inteiro.
                if (nome.startsWith(u"IDCST"))
                    item.param(nome).setInteger(Coluna(d.Atual, nome).inteiro());
                else
                    item.param(nome).setCurrency(Coluna(d.Atual, nome));
            }
            item.param(QStringLiteral("CODIGO")).setInteger(FVenda);
            item.param(QStringLiteral("ITEM")).setInteger(d.ITEM);
            item.execute();
        }
        // The totals are recomputed from the rewritten items before the commit, so header and
        // items are committed together.
        calculo.AtualizarTotais(FVenda);
        guarda.commit();
        // The re-check runs without asking and is empty when the rewrite made every item agree
        // with its product.
        return RecusaImpostos(false);
    }
    return lista + QStringLiteral("\r\nAo transmitir de novo, aceite calcular os impostos pelo cadastro atual (ou "
                                  "corrija o cadastro do produto).");
}

QString TConferenciaPreviaNFe::RecusaDocumento()
{
    const TCabecalho venda = LerCabecalho(FConexao.DBConexao, FVenda);
    TFisNFe& fis = FModulo.FisNFe1();
    try {
        // Generation fills the module's NF-e collection. A failure clears it and turns into a
        // refusal, without a raise.
        FModulo.GerarNFe(FVenda, venda.OPERACAO);
    } catch (const EGeracaoAbortada&) {
        fis.NotasFiscais().Clear();
        return QStringLiteral("A NF-e não pôde ser gerada (veja o aviso anterior).");
    } catch (const std::exception& e) {
        fis.NotasFiscais().Clear();
        return QStringLiteral("A NF-e não pôde ser gerada: ") + QString::fromUtf8(e.what());
    }
    // As the send will issue it: numbered (its own number, or the first one for a check), issued
    // and leaving now in the configured time zone, its instalments counted from today.
    NotaFiscal& nota = fis.NotasFiscais().Items(0);
    TNFe& nfe = nota.NFe();
    const TDateTime agora = AgoraNoFusoHorario(fis.Configuracoes().WebServices().TimeZoneConf(), Empresa().END_UF);
    const QDate hoje = agora.toDateTime().date();
    nfe.Ide.nNF = venda.NUMERO_NOTAFISCAL > 0 ? venda.NUMERO_NOTAFISCAL : 1;
    // The key's numeric code is derived from the number just set, so both change together.
    nfe.Ide.cNF = GeracaoDFe::CodigoNumericoChave(nfe.Ide.nNF);
    nfe.Ide.dEmi = agora;
    nfe.Ide.dSaiEnt = agora;
    // Due dates are recounted from today and matched by instalment number: nDup "002" gives 2. An
    // instalment whose number is not in the map keeps the date generation gave it.
    const QMap<int, QDate> vencimentos = TParcelasNFe(FConexao.DBConexao).Vencimentos(FVenda, hoje);
    for (int i = 0; i < nfe.Cobr.Dup.Count(); ++i) {
        const int numero = nfe.Cobr.Dup[i].nDup.toInt();
        if (vencimentos.contains(numero))
            nfe.Cobr.Dup[i].dVenc = TDateTime::fromDate(vencimentos.value(numero));
    }
    QString recusa;
    try {
        (void)nota.GerarXML();
        recusa = RegrasLocaisDFe::Recusa(nota);
    } catch (const std::exception& e) {
        recusa = QStringLiteral("A NF-e não pôde ser gerada: ") + QString::fromUtf8(e.what());
    }
    // Cleared on every path that gets here, so no checked document stays in the collection for the
    // send to reuse.
    fis.NotasFiscais().Clear();
    return recusa;
}
