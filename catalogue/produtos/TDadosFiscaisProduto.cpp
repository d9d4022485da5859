#include "catalogue/produtos/TDadosFiscaisProduto.h"

#include "nfe/model/codes/GrupoIBSCBS.h"
#include "platform/db/Query.h"

namespace {

QString Produto(const TDadosFiscaisProduto::TProduto& AProduto)
{
    const QString referencia = AProduto.REFERENCIA.trimmed();
    return QStringLiteral("O produto \"%1\"").arg(AProduto.DESCRICAO.trimmed()) +
           (referencia.isEmpty() ? QString() : QStringLiteral(" (referência %1)").arg(referencia));
}

} // namespace

QString TDadosFiscaisProduto::CodigoNCM(const QString& ATexto)
{
    QString digitos;
    for (const QChar c : ATexto)
        if (c.isDigit())
            digitos += c;
    return digitos;
}

QString TDadosFiscaisProduto::Falha(Connection& AConexao, const TProduto& AProduto)
{
    const QString ncm = CodigoNCM(AProduto.ID_NCM);
    if (ncm.isEmpty())
        return Produto(AProduto) + QStringLiteral(" está sem NCM.\r\nInforme o campo NCM no cadastro do produto.");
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
    if (temAliquota && AProduto.ID_CST_IBS_CBS > 0) {
        Query cst(AConexao, QStringLiteral("SELECT CST_CODIGO FROM CAD_CST_IBS_CBS WHERE ID = :ID"));
        cst.param(QStringLiteral("ID")).setInteger(AProduto.ID_CST_IBS_CBS);
        cst.open();
        const QString codigo = cst.field(QStringLiteral("CST_CODIGO")).asString().trimmed();
        bool conhecido = true;
        TCSTIBSCBS situacao = TCSTIBSCBS::cstNenhum;
        try {
            situacao = StrToCSTIBSCBS(codigo);
        } catch (const std::exception&) {
            conhecido = false;
        }
        if (!cst.isEmpty() && conhecido && !CSTIBSCBSTemGrupo(situacao, 55))
            return Produto(AProduto)
                   + QStringLiteral(" tem alíquota de IBS/CBS no CST IBS/CBS %1, que não leva IBS nem CBS no documento.\r\n"
                                    "Zere as alíquotas de IBS e CBS ou corrija o CST IBS/CBS no cadastro do produto.")
                         .arg(codigo);
    }
    return {};
}

QString TDadosFiscaisProduto::FalhaDaVenda(Connection& AConexao, int AVenda)
{
    Query itens(AConexao, QStringLiteral("SELECT P.DESCRICAO, P.REFERENCIA, P.ID_NCM, P.ID_CST_PIS, P.ID_CST_COFINS, "
                                         "P.CUSTOM_ID_CST_IBS_CBS, P.CUSTOM_ALIQ_IBS_UF, P.CUSTOM_ALIQ_IBS_MUN, "
                                         "P.CUSTOM_ALIQ_CBS FROM VENDAS_ITENS I JOIN CAD_PRODUTOS P ON P.CODIGO = I.ID_PRODUTO "
                                         "WHERE I.CODIGO = :VENDA ORDER BY I.ITEM"));
    itens.param(QStringLiteral("VENDA")).setInteger(AVenda);
    for (itens.open(); !itens.eof(); itens.next()) {
        TProduto p;
        p.DESCRICAO = itens.field(QStringLiteral("DESCRICAO")).asString();
        p.REFERENCIA = itens.field(QStringLiteral("REFERENCIA")).asString();
        p.ID_NCM = itens.field(QStringLiteral("ID_NCM")).asString();
        p.ID_CST_PIS = itens.field(QStringLiteral("ID_CST_PIS")).asInteger();
        p.ID_CST_COFINS = itens.field(QStringLiteral("ID_CST_COFINS")).asInteger();
        p.ID_CST_IBS_CBS = itens.field(QStringLiteral("CUSTOM_ID_CST_IBS_CBS")).asInteger();
        p.ALIQ_IBS_UF = itens.field(QStringLiteral("CUSTOM_ALIQ_IBS_UF")).asCurrency();
        p.ALIQ_IBS_MUN = itens.field(QStringLiteral("CUSTOM_ALIQ_IBS_MUN")).asCurrency();
        p.ALIQ_CBS = itens.field(QStringLiteral("CUSTOM_ALIQ_CBS")).asCurrency();
        const QString falha = Falha(AConexao, p);
        if (!falha.isEmpty())
            return falha;
    }
    return {};
}
