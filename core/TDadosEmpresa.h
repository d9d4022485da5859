#pragma once

// The active company's settings: one field per column of CONFIG_EMPRESAS, loaded by the
// company session; every module reads its company settings here. Secrets (EMAIL_SENHA,
// NFE_CERTIFICADO_SENHA, NFCE_CSC, the bank and payment-service credentials) are kept as
// stored: whoever uses one reads it through TSegredos::LerSegredo. Never log the whole record.
//
// The column list below generates the fields with their reset values, Limpar and the row copy.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

class Query;

// COLUNA(field = column, type, reset value); CAMPO(field, type, reset value) has no column.
#define ZAVO_CAMPOS_DADOS_EMPRESA(COLUNA, CAMPO)                     \
    COLUNA(EMPRESA, int, 0)                                          \
    COLUNA(RAZAO_SOCIAL, QString, QString())                         \
    COLUNA(NOME_FANTASIA, QString, QString())                        \
    COLUNA(CNPJ, QString, QString())                                 \
    COLUNA(ATIVIDADE_CNAE, QString, QString())                       \
    COLUNA(DATA_ABERTURA, TDateTime, TDateTime())                    \
    COLUNA(SITE, QString, QString())                                 \
    COLUNA(EMAIL, QString, QString())                                \
    COLUNA(TELEFONE, QString, QString())                             \
    COLUNA(INSC_ESTADUAL, QString, QString())                        \
    COLUNA(INSC_MUNICIPAL, QString, QString())                       \
    COLUNA(REGIME_TRIB, int, 1)                                      \
    COLUNA(ALIQ_CREDITO_SN, Currency, Currency())                    \
    COLUNA(EMP_CARNE_MSG, QString, QString())                        \
    COLUNA(TIPO, QString, QString())                                 \
    COLUNA(GERA_REFORMA_TRIBUTARIA, QString, QStringLiteral("NAO"))  \
    COLUNA(END_CIDADE, QString, QString())                           \
    COLUNA(END_IDCIDADE, int, 0)                                     \
    COLUNA(END_CEP, QString, QString())                              \
    COLUNA(END_UF, QString, QString())                               \
    COLUNA(END_IDUF, int, 0)                                         \
    COLUNA(END_ENDERECO, QString, QString())                         \
    COLUNA(END_NUMERO, QString, QString())                           \
    COLUNA(END_COMPLEMENTO, QString, QString())                      \
    COLUNA(END_BAIRRO, QString, QString())                           \
    COLUNA(END_NOMEPAIS, QString, QStringLiteral("BRASIL"))          \
    COLUNA(END_IDPAIS, int, 1058)                                    \
    COLUNA(EMAIL_POP3HOST, QString, QString())                       \
    COLUNA(EMAIL_POP3PORTA, int, 0)                                  \
    COLUNA(EMAIL_SMTPHOST, QString, QString())                       \
    COLUNA(EMAIL_SMTPPORTA, int, 0)                                  \
    COLUNA(EMAIL_USUARIO, QString, QString())                        \
    COLUNA(EMAIL_SENHA, QString, QString())                          \
    COLUNA(EMAIL_SSLTSL, bool, false)                                \
    COLUNA(EMAIL_NOME, QString, QString())                           \
    COLUNA(EMAIL_ENVIA_XML, QString, QStringLiteral("NAO"))          \
    COLUNA(EMAIL_NFE_ENVIA, QString, QStringLiteral("NAO"))          \
    COLUNA(EMAIL_ENVIA_XML_EMAIL, QString, QString())                \
    COLUNA(NFE_IMG_LOGO, QString, QString())                         \
    COLUNA(NFE_SSL_TIPO, QString, QString())                         \
    COLUNA(NFE_TSL_TIPO, QString, QStringLiteral("LT_TLSv1_2"))      \
    COLUNA(NFE_CERTIFICADO_LOCAL, QString, QString())                \
    COLUNA(NFE_CERTIFICADO_SENHA, QString, QString())                \
    COLUNA(NFE_CERTIFICADO_NUMSERIE, QString, QString())             \
    COLUNA(NFE_AMBIENTE, QString, QString())                         \
    COLUNA(NFE_FORMAEMISSAO, QString, QString())                     \
    COLUNA(NFE_TIPODANFE, QString, QString())                        \
    COLUNA(NFE_TIPOTRANSMISSAO, QString, QString())                  \
    COLUNA(NFE_CFOP_DENTRO_ET, int, 0)                               \
    COLUNA(NFE_CFOP_FORA_ET, int, 0)                                 \
    COLUNA(NFE_MODELO, int, 0)                                       \
    COLUNA(NFE_SERIE, int, 0)                                        \
    COLUNA(NFE_SEQUENCIA, int, 0)                                    \
    COLUNA(NFE_LOTE, int, 0)                                         \
    COLUNA(NFE_FRETEPADRAO, int, 0)                                  \
    COLUNA(NFE_VERSAONFE, int, 400)                                  \
    COLUNA(NFE_CONTAB_CNPJ, QString, QString())                      \
    COLUNA(NFE_ULTNSU, QString, QString())                           \
    CAMPO(GeradorDANFE, QString, QString())                          \
    COLUNA(MFE_CHAVEACESSO, QString, QString())                      \
    COLUNA(NFCE_SEQUENCIA, int, 0)                                   \
    COLUNA(NFCE_IDCSC, QString, QString())                           \
    COLUNA(NFCE_CSC, QString, QString())                             \
    COLUNA(NFCE_CFOP, int, 0)                                        \
    COLUNA(NFCE_QRCODE, int, 0)                                      \
    COLUNA(NFCE_LOTE, int, 0)                                        \
    COLUNA(NFCE_SERIE, QString, QStringLiteral("1"))                 \
    COLUNA(NFCE_CFOP_DENTRO_ET, int, 0)                              \
    COLUNA(NFCE_CFOP_FORA_ET, int, 0)                                \
    COLUNA(CONF_ESTOQUENEGATIVO, QString, QStringLiteral("NAO"))     \
    COLUNA(SATNFCE, QString, QString())                              \
    COLUNA(FK_CONTADOR, int, 0)                                      \
    COLUNA(FK_CLIENTEPADRAO, int, 0)                                 \
    COLUNA(FK_VENDPADRAO, int, 0)                                    \
    COLUNA(FK_ADMINISTRADOR, int, 0)                                 \
    COLUNA(PIX_IDBANCO, int, 0)                                      \
    COLUNA(PIX_CHAVE, QString, QString())                            \
    COLUNA(API_PIX_BANCO, int, 0)                                    \
    COLUNA(API_PIX_AMBIENTE, int, 0)                                 \
    COLUNA(CHAVE_PIX_BB, QString, QString())                         \
    COLUNA(API_PIX_TIPO_CHAVE_PIX, int, 0)                           \
    COLUNA(USAAPIPIX_BB, QString, QStringLiteral("NAO"))             \
    COLUNA(BASICTOKEN_BB, QString, QString())                        \
    COLUNA(APPKEY_BB, QString, QString())                            \
    COLUNA(CLIENTID_BB, QString, QString())                          \
    COLUNA(CLIENTSECRET_BB, QString, QString())                      \
    COLUNA(USAAPIPIX_MERCADOPAGO, QString, QStringLiteral("NAO"))    \
    COLUNA(ACCESSTOKEN_MERCADOPAGO, QString, QString())              \
    COLUNA(FIN_PAG_COMISSAO, QString, QString())                     \
    COLUNA(PLA_CONTAS_COMISSAO, int, 0)                              \
    COLUNA(PLA_CONTAS_VENDASPADRAO, int, 0)                          \
    COLUNA(PLA_CONTAS_FORNECEDOR, int, 0)                            \
    COLUNA(PLA_CONTAS_VENDACANCELADA, int, 0)                        \
    COLUNA(PLA_CONTAS_RECEBJUROS, int, 0)                            \
    COLUNA(PLA_CONTAS_RECEBEMULTA, int, 0)                           \
    COLUNA(PLA_CONTAS_PGTOJUROS, int, 0)                             \
    COLUNA(PLA_CONTAS_PGTOMULTA, int, 0)                             \
    COLUNA(PLA_CONTAS_DESC_RECEBIDO, int, 0)                         \
    COLUNA(PLA_CONTAS_DESC_CONCEDIDO, int, 0)                        \
    COLUNA(PLA_CONTAS_TARIFA_CARTAO, int, 0)                         \
    COLUNA(IMG_LOGO, QByteArray, QByteArray())

// Whether a company of tax regime ARegime (REGIME_TRIB) is of the Simples Nacional and so
// declares a CSOSN with its credit and substitution (1, and 4, the individual micro-entrepreneur).
[[nodiscard]] constexpr bool RegimeSimplesNacional(int ARegime)
{
    return ARegime == 1 || ARegime == 4;
}

struct TDadosEmpresa
{
#define ZAVO_DECLARAR_CAMPO(nome, Tipo, reset) Tipo nome = reset;
    ZAVO_CAMPOS_DADOS_EMPRESA(ZAVO_DECLARAR_CAMPO, ZAVO_DECLARAR_CAMPO)
#undef ZAVO_DECLARAR_CAMPO

    // Every field back to its reset value.
    void Limpar();
    // Copies every column of the query's current row into its field; fields whose column the
    // row lacks keep their value.
    void CopiarLinha(const Query& AQuery);
    // The columns of CONFIG_EMPRESAS this record holds, in field order.
    [[nodiscard]] static QStringList Colunas();

    // EMPRESA > 0.
    [[nodiscard]] bool EstaPreenchido() const;
    // Street, ", " number, " - " complement, " - " district, " - " city, "/" state,
    // " - CEP: " postal code; each part only when its field is not empty.
    [[nodiscard]] QString EnderecoCompleto() const;
    [[nodiscard]] QString TelefoneFormatado() const { return TELEFONE; }
    // 00.000.000/0000-00 when 14 characters remain without ".", "/", "-" and blanks; else the
    // value as stored.
    [[nodiscard]] QString CNPJFormatado() const;
    [[nodiscard]] bool EmailConfigurado() const;
    [[nodiscard]] bool NFeConfigurada() const;
    [[nodiscard]] bool PixConfigurado() const;
};
