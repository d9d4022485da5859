/*
 * Implements the company record's generated members by expanding the column list with small
 * macros: one resets a field, one reads its column, one collects column names, and an empty one
 * for CAMPO entries. Helpers format the address and CNPJ and tell whether e-mail, NF-e and Pix are
 * set up.
 */
#include "core/TDadosEmpresa.h"

#include "core/TConfiguracaoFiscal.h"

#include "core/TLeitorCampos.h"
#include "platform/db/Query.h"

// Empty action for CAMPO entries, so GeradorDANFE is neither read from the row nor listed as a
// column; Limpar passes ZAVO_LIMPAR for both, so it is still reset.
#define ZAVO_SEM_ACAO(nome, Tipo, reset)

void TDadosEmpresa::Limpar()
{
#define ZAVO_LIMPAR(nome, Tipo, reset) nome = reset;
    ZAVO_CAMPOS_DADOS_EMPRESA(ZAVO_LIMPAR, ZAVO_LIMPAR)
#undef ZAVO_LIMPAR
}

void TDadosEmpresa::CopiarLinha(const Query& AQuery)
{
// The column name is the field's own name as text.
#define ZAVO_COPIAR(nome, Tipo, reset) LeitorCampos::Ler(AQuery, QStringLiteral(#nome), nome);
    ZAVO_CAMPOS_DADOS_EMPRESA(ZAVO_COPIAR, ZAVO_SEM_ACAO)
#undef ZAVO_COPIAR
}

QStringList TDadosEmpresa::Colunas()
{
    QStringList colunas;
#define ZAVO_NOME(nome, Tipo, reset) colunas.append(QStringLiteral(#nome));
    ZAVO_CAMPOS_DADOS_EMPRESA(ZAVO_NOME, ZAVO_SEM_ACAO)
#undef ZAVO_NOME
    return colunas;
}

bool TDadosEmpresa::EstaPreenchido() const
{
    return EMPRESA > 0;
}

QString TDadosEmpresa::EnderecoCompleto() const
{
    QString r = END_ENDERECO;
    // Only the parts after the street are joined conditionally: an empty street with number "12"
    // gives ", 12".
    const auto juntar = [&r](const char* separador, const QString& parte) {
        if (!parte.isEmpty())
            r += QLatin1String(separador) + parte;
    };
    juntar(", ", END_NUMERO);
    juntar(" - ", END_COMPLEMENTO);
    juntar(" - ", END_BAIRRO);
    juntar(" - ", END_CIDADE);
    juntar("/", END_UF);
    juntar(" - CEP: ", END_CEP);
    return r;
}

QString TDadosEmpresa::CNPJFormatado() const
{
    QString d = CNPJ;
    // "12.345.678/0001-90" leaves 14 digits and is rebuilt; an 11-digit CPF comes back as stored.
    d.remove(u'.').remove(u'/').remove(u'-').remove(u' ');
    if (d.size() != 14)
        return CNPJ;
    return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

bool TDadosEmpresa::EmailConfigurado() const
{
    // Host, port and user are all required; the password is not checked.
    return !EMAIL_SMTPHOST.isEmpty() && EMAIL_SMTPPORTA > 0 && !EMAIL_USUARIO.isEmpty();
}

bool TDadosEmpresa::NFeConfigurada() const
{
    return TConfiguracaoFiscal::Ambiente(NFE_AMBIENTE).has_value();
}

bool TDadosEmpresa::PixConfigurado() const
{
    return !PIX_CHAVE.isEmpty() && PIX_IDBANCO > 0;
}
