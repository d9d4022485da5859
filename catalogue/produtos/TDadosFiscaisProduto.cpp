/*
 * Checks a product's fiscal data before it goes into an NF-e (model 55) or NFC-e (model 65), and
 * returns the first problem as a message for the user, or an empty string. Falha covers the
 * register (NCM, PIS, COFINS, IBS/CBS), FalhaICMS the ICMS situation under the company's regime,
 * and FalhaCFOPNFCe the CFOP. FalhaICMSSimplesDoItem compares an item rung up earlier with the
 * product now. FalhaDoItem reads one product and FalhaDaVenda walks a sale's items through these
 * checks, stopping at the first message; both read ColunasProduto through LerProduto.
 */
#include "catalogue/produtos/TDadosFiscaisProduto.h"

#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "nfe/model/NFeImpostos.h"
#include "nfe/model/codes/ConversaoCST.h"
#include "nfe/model/codes/GrupoIBSCBS.h"
#include "nfe/model/rules/TNFeValidarRegras.h"
#include "platform/db/Query.h"

namespace {

// The subject of every message: the trimmed description, with the reference in parentheses only
// when there is one.
QString Produto(const TDadosFiscaisProduto::TProduto& AProduto)
{
    const QString referencia = AProduto.REFERENCIA.trimmed();
    return QStringLiteral("O produto \"%1\"").arg(AProduto.DESCRICAO.trimmed()) +
           (referencia.isEmpty() ? QString() : QStringLiteral(" (referência %1)").arg(referencia));
}

// The ICMS situations of the product register (CAD_CST_ICMS), and the single-phase fuel ones
// among them.
bool CSTConhecido(int cst)
{
    // Any code outside this list is reported as unknown by FalhaICMS.
    for (const int c : {0, 2, 10, 15, 20, 30, 40, 41, 50, 51, 53, 60, 61, 70, 90})
        if (c == cst)
            return true;
    return false;
}

bool Monofasico(int cst)
{
    // FalhaICMS refuses these for any document model.
    return cst == 2 || cst == 15 || cst == 53 || cst == 61;
}

bool CSOSNConhecido(int csosn)
{
    // A CSOSN outside this list, including 0, counts as missing in FalhaICMS and is let through by
    // FalhaDoItem with ASoIndevidos.
    for (const int c : {101, 102, 103, 201, 202, 203, 300, 400, 500, 900})
        if (c == csosn)
            return true;
    return false;
}

// Rule 806: a situation of substitution declares the product's CEST (its seven digits).
QString FalhaCEST(const TDadosFiscaisProduto::TProduto& AProduto, bool ASimples, const QString& ASituacao)
{
    // A TICMS holding only the regime's situation lets the shared substitution rule of
    // TNFeValidarRegras decide. The CST is zero-padded to two digits, so 0 gives "00".
    TICMS icms;
    if (ASimples)
        icms.CSOSN = StrToCSOSNIcms(QString::number(AProduto.ID_CSOSN_ICMS));
    else
        icms.CST = StrToCSTIcms(QStringLiteral("%1").arg(AProduto.ID_CST_ICMS, 2, 10, QLatin1Char('0')));
    // Passes when the situation is not substitution, or when the CEST has exactly seven digits
    // once other characters are dropped; for example, "01.003.00" gives "0100300".
    if (!TNFeValidarRegras::SubstituicaoTributaria(icms, ASimples)
        || TDadosFiscaisProduto::CodigoNCM(AProduto.ID_CEST).size() == 7)
        return {};
    return Produto(AProduto)
           + QStringLiteral(" tem o %1 (substituição tributária) e está sem o CEST de sete dígitos: a SEFAZ recusa o "
                            "documento assim.\r\nInforme o campo CEST no cadastro do produto.")
                 .arg(ASituacao);
}

QString Documento(int modelo)
{
    // Model 65 is named NFC-e in messages; any other model, NF-e.
    return modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
}

// The CUSTOM_ columns fill the IBS/CBS fields; every column read here must be in ColunasProduto or
// in the query that uses it.
TDadosFiscaisProduto::TProduto LerProduto(const Query& q)
{
    TDadosFiscaisProduto::TProduto p;
    p.DESCRICAO = q.field(QStringLiteral("DESCRICAO")).asString();
    p.REFERENCIA = q.field(QStringLiteral("REFERENCIA")).asString();
    p.ID_NCM = q.field(QStringLiteral("ID_NCM")).asString();
    p.ID_CST_PIS = q.field(QStringLiteral("ID_CST_PIS")).asInteger();
    p.ID_CST_COFINS = q.field(QStringLiteral("ID_CST_COFINS")).asInteger();
    p.ID_CST_IBS_CBS = q.field(QStringLiteral("CUSTOM_ID_CST_IBS_CBS")).asInteger();
    p.ALIQ_IBS_UF = q.field(QStringLiteral("CUSTOM_ALIQ_IBS_UF")).asCurrency();
    p.ALIQ_IBS_MUN = q.field(QStringLiteral("CUSTOM_ALIQ_IBS_MUN")).asCurrency();
    p.ALIQ_CBS = q.field(QStringLiteral("CUSTOM_ALIQ_CBS")).asCurrency();
    p.ID_CST_ICMS = q.field(QStringLiteral("ID_CST_ICMS")).asInteger();
    p.ID_CSOSN_ICMS = q.field(QStringLiteral("ID_CSOSN_ICMS")).asInteger();
    p.ID_CEST = q.field(QStringLiteral("ID_CEST")).asString();
    p.ALIQ_ICMS = q.field(QStringLiteral("ALIQ_ICMS")).asCurrency();
    p.ALIQ_ICMS1 = q.field(QStringLiteral("ALIQ_ICMS1")).asCurrency();
    return p;
}

// The select list that LerProduto reads, with the products aliased P in both queries that use it.
const QString ColunasProduto = QStringLiteral(
    "P.DESCRICAO, P.REFERENCIA, P.ID_NCM, P.ID_CST_PIS, P.ID_CST_COFINS, P.CUSTOM_ID_CST_IBS_CBS, P.CUSTOM_ALIQ_IBS_UF, "
    "P.CUSTOM_ALIQ_IBS_MUN, P.CUSTOM_ALIQ_CBS, P.ID_CST_ICMS, P.ID_CSOSN_ICMS, P.ID_CEST, P.ALIQ_ICMS, P.ALIQ_ICMS1");

} // namespace

QString TDadosFiscaisProduto::FalhaICMS(const TProduto& AProduto, int AModelo, int ARegime, Currency ACreditoSN)
{
    const QString documento = Documento(AModelo);
    // Under the Simples Nacional only the CSOSN is checked; otherwise only the CST.
    if (RegimeSimplesNacional(ARegime)) {
        const int csosn = AProduto.ID_CSOSN_ICMS;
        if (!CSOSNConhecido(csosn))
            return Produto(AProduto)
                   + QStringLiteral(" está sem o CSOSN (Simples Nacional).\r\nInforme o campo CSOSN no cadastro do "
                                    "produto.");
        // Only the NFC-e restricts the CSOSN; an NF-e goes on to the CEST check.
        if (AModelo == 65 && !TNFeValidarRegras::CSOSNPermitidoNFCe(StrToCSOSNIcms(QString::number(csosn))))
            return Produto(AProduto)
                   + QStringLiteral(" tem o CSOSN %1, que a SEFAZ não aceita em NFC-e (crédito ou substituição "
                                    "tributária).\r\nCorrija o campo CSOSN no cadastro do produto (102, 103, 300, "
                                    "400, 500 ou 900), ou emita uma NF-e.")
                         .arg(csosn);
        if (QString falha = FalhaCEST(AProduto, true, QStringLiteral("CSOSN %1").arg(csosn)); !falha.isEmpty())
            return falha;
        // The credit and substitution checks below concern only the NF-e; any other model passes
        // here.
        if (AModelo != 55)
            return {};
        // CSOSN 101 and 201 declare a credit at the company's rate, so a rate of 0 or below is
        // refused.
        if ((csosn == 101 || csosn == 201) && ACreditoSN <= Currency())
            return Produto(AProduto)
                   + QStringLiteral(" tem o CSOSN %1 (com permissão de crédito), e a alíquota do crédito de ICMS do "
                                    "Simples Nacional da empresa está vazia: a %2 declararia um crédito que não foi "
                                    "calculado.\r\nInforme a \"Alíquota do crédito de ICMS (Simples Nacional, CSOSN "
                                    "101 e 201) %\" nas configurações da empresa (aba \"Configurarções NFe\"), ou "
                                    "corrija o campo CSOSN no cadastro do produto.")
                         .arg(csosn)
                         .arg(documento);
        // CSOSN 201 to 203 need both ALIQ_ICMS and ALIQ_ICMS1 above 0; when both are missing, the
        // message names the ICMS rate first.
        if ((csosn == 201 || csosn == 202 || csosn == 203)
            && (AProduto.ALIQ_ICMS <= Currency() || AProduto.ALIQ_ICMS1 <= Currency()))
            return Produto(AProduto)
                   + QStringLiteral(" tem o CSOSN %1 (substituição tributária) e está sem %2: a %3 declararia o ICMS ST "
                                    "zerado.\r\nInforme %4 no cadastro do produto.")
                         .arg(csosn)
                         .arg(AProduto.ALIQ_ICMS <= Currency() ? QStringLiteral("a alíquota de ICMS")
                                                               : QStringLiteral("a MVA da substituição"),
                              documento,
                              AProduto.ALIQ_ICMS <= Currency() ? QStringLiteral("o campo \"Alíquota ICMS (%)\"")
                                                               : QStringLiteral("o campo \"MVA (%)\""));
        return {};
    }
    const int cst = AProduto.ID_CST_ICMS;
    // Zero-padded to two digits, so CST 0 shows as "00" in messages and is converted from that
    // text.
    const QString codigo = QStringLiteral("%1").arg(cst, 2, 10, QLatin1Char('0'));
    if (!CSTConhecido(cst))
        return Produto(AProduto)
               + QStringLiteral(" tem o CST ICMS %1, que não está na tabela de CST.\r\nCorrija o campo CST ICMS no "
                                "cadastro do produto.")
                     .arg(codigo);
    // Checked before the NFC-e rule, so a single-phase CST gets this message for either model.
    if (Monofasico(cst))
        return Produto(AProduto)
               + QStringLiteral(" tem o CST ICMS %1 (tributação monofásica de combustíveis), cujos valores o Zavo não "
                                "calcula: a %2 não pode levá-lo.\r\nCorrija o campo CST ICMS no cadastro do produto.")
                     .arg(codigo, documento);
    if (AModelo == 65 && !TNFeValidarRegras::CSTPermitidoNFCe(StrToCSTIcms(codigo)))
        return Produto(AProduto)
               + QStringLiteral(" tem o CST ICMS %1, que a SEFAZ não aceita em NFC-e (substituição tributária, "
                                "suspensão ou diferimento).\r\nCorrija o campo CST ICMS no cadastro do produto, ou "
                                "emita uma NF-e.")
                     .arg(codigo);
    // The last check of the regular regime is the CEST, with the padded code named as "CST ICMS".
    return FalhaCEST(AProduto, false, QStringLiteral("CST ICMS ") + codigo);
}

QString TDadosFiscaisProduto::FalhaCFOPNFCe(const TProduto& AProduto, int ACFOP)
{
    // The CFOP goes to the shared NFC-e rule as text.
    if (TNFeValidarRegras::CFOPPermitidoNFCe(QString::number(ACFOP)))
        return {};
    return Produto(AProduto)
           + QStringLiteral(" sairia com o CFOP %1, que a SEFAZ não aceita em NFC-e.\r\nCorrija o campo \"CFOP (dentro "
                            "do estado)\" no cadastro do produto (ou o CFOP da NFC-e nas configurações da empresa) "
                            "para 5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5933 ou 5949.")
                 .arg(ACFOP);
}

QString TDadosFiscaisProduto::FalhaDoItem(Connection& AConexao, int AProduto, int AModelo, int ARegime, int ACFOP,
                                          bool ASoIndevidos)
{
    Query q(AConexao, QStringLiteral("SELECT ") + ColunasProduto
                          + QStringLiteral(" FROM CAD_PRODUTOS P WHERE P.CODIGO = :PRODUTO"));
    q.param(QStringLiteral("PRODUTO")).setInteger(AProduto);
    q.open();
    // An unknown product code yields no message.
    if (q.isEmpty())
        return {};
    const TProduto p = LerProduto(q);
    q.close();
    // With ASoIndevidos, a Simples Nacional product without a known CSOSN is let through, so only
    // a code that is present but refused is reported.
    if (ASoIndevidos && RegimeSimplesNacional(ARegime) && !CSOSNConhecido(p.ID_CSOSN_ICMS))
        return {};
    // The company's credit rate is read only where FalhaICMS uses it: an NF-e under the Simples
    // Nacional.
    const Currency credito = AModelo == 55 && RegimeSimplesNacional(ARegime) ? AliquotaCreditoSimples(AConexao) : Currency();
    if (QString falha = FalhaICMS(p, AModelo, ARegime, credito); !falha.isEmpty())
        return falha;
    // The CFOP is checked only for an NFC-e, and only when the caller gives one above 0.
    if (AModelo == 65 && ACFOP > 0)
        return FalhaCFOPNFCe(p, ACFOP);
    return {};
}

Currency TDadosFiscaisProduto::AliquotaCreditoSimples(Connection& AConexao)
{
    // Without a session or a selected company the rate is 0, which FalhaICMS treats as empty for
    // CSOSN 101 and 201.
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        return {};
    Query q(AConexao, QStringLiteral("SELECT ALIQ_CREDITO_SN FROM CONFIG_EMPRESAS WHERE EMPRESA = :EMPRESA"));
    q.param(QStringLiteral("EMPRESA")).setInteger(SessaoEmpresa->DadosEmpresa().EMPRESA);
    q.open();
    return q.isEmpty() ? Currency() : q.field(QStringLiteral("ALIQ_CREDITO_SN")).asCurrency();
}

int TDadosFiscaisProduto::CFOPDoItemNFCe(int ACFOPProduto)
{
    // A product CFOP of 1 or more wins. Otherwise the company's NFC-e default for the current
    // terminal is used, or 0 when there is no session.
    if (ACFOPProduto >= 1)
        return ACFOPProduto;
    if (!SessaoEmpresa)
        return 0;
    return TUtilitarios::CFOPPadraoNFCe(SessaoEmpresa->DadosEmpresa(), SessaoEmpresa->TerminalAtual());
}

QString TDadosFiscaisProduto::CodigoNCM(const QString& ATexto)
{
    // Keeps only the digits, in order: "8471.30.12" gives "84713012". The CEST checks use the same
    // function.
    QString digitos;
    for (const QChar c : ATexto)
        if (c.isDigit())
            digitos += c;
    return digitos;
}

QString TDadosFiscaisProduto::Falha(Connection& AConexao, const TProduto& AProduto)
{
    const QString ncm = CodigoNCM(AProduto.ID_NCM);
    // An NCM with no digits counts as missing.
    if (ncm.isEmpty())
        return Produto(AProduto) + QStringLiteral(" está sem NCM.\r\nInforme o campo NCM no cadastro do produto.");
    // The table is searched both by the digits and by the text as typed (trimmed, at most 60
    // characters), so a code stored with or without dots is found.
    Query tabela(AConexao, QStringLiteral("SELECT COUNT(*) FROM CAD_NCM WHERE CODIGO = :NCM OR CODIGO = :DIGITADO"));
    tabela.param(QStringLiteral("NCM")).setString(ncm);
    tabela.param(QStringLiteral("DIGITADO")).setString(AProduto.ID_NCM.trimmed().left(60));
    tabela.open();
    if (tabela.field(0).asInteger() == 0)
        return Produto(AProduto) +
               QStringLiteral(" tem o NCM %1, que não está na tabela NCM.\r\nCorrija o campo NCM no cadastro do produto.")
                   .arg(AProduto.ID_NCM.trimmed());
    if (AProduto.ID_CST_PIS <= 0)
        return Produto(AProduto) + QStringLiteral(" está sem a situação tributária do PIS.\r\n"
                                                  "Informe o campo CST PIS no cadastro do produto.");
    if (AProduto.ID_CST_COFINS <= 0)
        return Produto(AProduto) + QStringLiteral(" está sem a situação tributária da COFINS.\r\n"
                                                  "Informe o campo CST COFINS no cadastro do produto.");
    const bool temAliquota =
        AProduto.ALIQ_IBS_UF > Currency() || AProduto.ALIQ_IBS_MUN > Currency() || AProduto.ALIQ_CBS > Currency();
    // The IBS/CBS situation is checked only when some rate is above 0 and a situation is set.
    if (temAliquota && AProduto.ID_CST_IBS_CBS > 0) {
        Query cst(AConexao, QStringLiteral("SELECT CST_CODIGO FROM CAD_CST_IBS_CBS WHERE ID = :ID"));
        cst.param(QStringLiteral("ID")).setInteger(AProduto.ID_CST_IBS_CBS);
        cst.open();
        const QString codigo = cst.field(QStringLiteral("CST_CODIGO")).asString().trimmed();
        bool conhecido = true;
        TCSTIBSCBS situacao = TCSTIBSCBS::cstNenhum;
        // An unreadable code counts as unknown and passes rather than aborting the check; so does
        // an id missing from the table.
        try {
            situacao = StrToCSTIBSCBS(codigo);
        } catch (const std::exception&) {
            conhecido = false;
        }
        // CSTIBSCBSTemGrupo is asked about model 55, whatever document is being checked.
        if (!cst.isEmpty() && conhecido && !CSTIBSCBSTemGrupo(situacao, 55))
            return Produto(AProduto)
                   + QStringLiteral(" tem alíquota de IBS/CBS no CST IBS/CBS %1, que não leva IBS nem CBS no documento.\r\n"
                                    "Zere as alíquotas de IBS e CBS ou corrija o CST IBS/CBS no cadastro do produto.")
                         .arg(codigo);
    }
    return {};
}

QString TDadosFiscaisProduto::FalhaICMSSimplesDoItem(const TProduto& AProduto, int AItem, Currency AAliquotaItem,
                                                     Currency AICMSItem)
{
    // The counter's NFC-e declares the product's CSOSN now with the ICMS worked out on the item
    // as it was rung up: only a CSOSN 900 item carries one, at the product's rate.
    const bool novecentos = AProduto.ID_CSOSN_ICMS == 900;
    const Currency aliquota = AProduto.ALIQ_ICMS.arredondarABNT(2);
    // Rates are compared at two decimals. For example, a CSOSN 900 product at 18% matches an item
    // rung at 18.00% with ICMS above 0. A product with any other CSOSN matches only items with no
    // ICMS.
    const bool confere = novecentos ? AAliquotaItem.arredondarABNT(2) == aliquota
                                          && (AICMSItem > Currency()) == (aliquota > Currency())
                                    : AICMSItem <= Currency();
    if (confere)
        return {};
    return Produto(AProduto)
           + QStringLiteral(" mudou depois que o item %1 foi registrado (agora CSOSN %2, alíquota de ICMS %3%): a NFC-e "
                            "declararia um ICMS diferente do calculado no item.\r\nExclua o item (\"Deleta Item | F4\", "
                            "item %1) e registre-o de novo.")
                 .arg(AItem)
                 .arg(AProduto.ID_CSOSN_ICMS)
                 .arg(aliquota.toText(2, false));
}

QString TDadosFiscaisProduto::FalhaDaVenda(Connection& AConexao, int AVenda, int AModelo, int ARegime, bool ACadastro,
                                           std::optional<Currency> ACreditoSN)
{
    // When the caller passes no rate it is read here once for the whole sale, not once per item.
    if (!ACreditoSN)
        ACreditoSN = AModelo == 55 && RegimeSimplesNacional(ARegime) ? AliquotaCreditoSimples(AConexao) : Currency();
    Query itens(AConexao, QStringLiteral("SELECT ") + ColunasProduto
                              + QStringLiteral(", I.CFOP AS CFOP_ITEM, I.CEST AS CEST_ITEM, I.ITEM AS ITEM_VENDA, "
                                               "I.ICMS AS ICMS_ITEM, I.VLR_ICMS AS VLR_ICMS_ITEM FROM VENDAS_ITENS I JOIN "
                                               "CAD_PRODUTOS P ON P.CODIGO = I.ID_PRODUTO WHERE I.CODIGO = :VENDA "
                                               "ORDER BY I.ITEM"));
    itens.param(QStringLiteral("VENDA")).setInteger(AVenda);
    // Items are checked in item order and the first message wins.
    for (itens.open(); !itens.eof(); itens.next()) {
        TProduto p = LerProduto(itens);
        // The CEST the document declares: the item's, else the product's now (as both builders
        // take it).
        if (const QString cest = itens.field(QStringLiteral("CEST_ITEM")).asString(); !CodigoNCM(cest).isEmpty())
            p.ID_CEST = cest;
        // ACadastro false skips the register checks, and AModelo 0 or less skips the ICMS checks.
        QString falha = ACadastro ? Falha(AConexao, p) : QString();
        if (falha.isEmpty() && AModelo > 0)
            falha = FalhaICMS(p, AModelo, ARegime, *ACreditoSN);
        if (falha.isEmpty() && AModelo == 65)
            falha = FalhaCFOPNFCe(p, itens.field(QStringLiteral("CFOP_ITEM")).asInteger());
        // Only the Simples Nacional NFC-e compares the recorded item with the product as it is
        // now.
        if (falha.isEmpty() && AModelo == 65 && RegimeSimplesNacional(ARegime))
            falha = FalhaICMSSimplesDoItem(p, itens.field(QStringLiteral("ITEM_VENDA")).asInteger(),
                                           itens.field(QStringLiteral("ICMS_ITEM")).asCurrency(),
                                           itens.field(QStringLiteral("VLR_ICMS_ITEM")).asCurrency());
        if (!falha.isEmpty())
            return falha;
    }
    return {};
}
