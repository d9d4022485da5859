#include "catalogue/TCadEmpresaNova.h"

#include "platform/db/Query.h"

namespace {

void Texto(Query& AQuery, const QString& ANome, const QString& AValor)
{
    if (AValor.trimmed().isEmpty())
        AQuery.param(ANome).setNull();
    else
        AQuery.param(ANome).setString(AValor);
}

} // namespace

int TCadEmpresaNova::Gravar(Connection& AConexao) const
{
    Query inserir(AConexao, QStringLiteral(
        "INSERT INTO CONFIG_EMPRESAS (TIPO, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, INSC_ESTADUAL, INSC_MUNICIPAL, "
        "ATIVIDADE_CNAE, END_CEP, END_ENDERECO, END_NUMERO, END_COMPLEMENTO, END_BAIRRO, END_UF, TELEFONE, "
        "SITE, EMAIL, REGIME_TRIB, CONF_ESTOQUENEGATIVO, END_IDPAIS, END_NOMEPAIS, NFCE_QRCODE, "
        "PLA_CONTAS_COMISSAO, PLA_CONTAS_VENDASPADRAO, PLA_CONTAS_FORNECEDOR, PLA_CONTAS_VENDACANCELADA, "
        "PLA_CONTAS_RECEBJUROS, PLA_CONTAS_RECEBEMULTA, PLA_CONTAS_PGTOJUROS, PLA_CONTAS_PGTOMULTA, "
        "PLA_CONTAS_DESC_RECEBIDO, PLA_CONTAS_DESC_CONCEDIDO) "
        "VALUES (:TIPO, :RAZAO_SOCIAL, :NOME_FANTASIA, :CNPJ, :INSC_ESTADUAL, :INSC_MUNICIPAL, "
        ":ATIVIDADE_CNAE, :END_CEP, :END_ENDERECO, :END_NUMERO, :END_COMPLEMENTO, :END_BAIRRO, :END_UF, "
        ":TELEFONE, :SITE, :EMAIL, :REGIME_TRIB, 'SIM', 1058, 'BRASIL', 2, "
        "283, 205, 229, 212, 335, 333, 330, 377, 334, 331) "
        "RETURNING EMPRESA"));
    Texto(inserir, QStringLiteral("TIPO"), TIPO);
    Texto(inserir, QStringLiteral("RAZAO_SOCIAL"), RAZAO_SOCIAL);
    Texto(inserir, QStringLiteral("NOME_FANTASIA"), NOME_FANTASIA);
    Texto(inserir, QStringLiteral("CNPJ"), CNPJ);
    Texto(inserir, QStringLiteral("INSC_ESTADUAL"), INSC_ESTADUAL);
    Texto(inserir, QStringLiteral("INSC_MUNICIPAL"), INSC_MUNICIPAL);
    Texto(inserir, QStringLiteral("ATIVIDADE_CNAE"), ATIVIDADE_CNAE);
    Texto(inserir, QStringLiteral("END_CEP"), END_CEP);
    Texto(inserir, QStringLiteral("END_ENDERECO"), END_ENDERECO);
    Texto(inserir, QStringLiteral("END_NUMERO"), END_NUMERO);
    Texto(inserir, QStringLiteral("END_COMPLEMENTO"), END_COMPLEMENTO);
    Texto(inserir, QStringLiteral("END_BAIRRO"), END_BAIRRO);
    Texto(inserir, QStringLiteral("END_UF"), END_UF);
    Texto(inserir, QStringLiteral("TELEFONE"), TELEFONE);
    Texto(inserir, QStringLiteral("SITE"), SITE);
    Texto(inserir, QStringLiteral("EMAIL"), EMAIL);
    inserir.param(QStringLiteral("REGIME_TRIB")).setInteger(REGIME_TRIB);
    inserir.execute();
    return inserir.field(QStringLiteral("EMPRESA")).asInteger();
}
