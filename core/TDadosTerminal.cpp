/*
 * Implements the terminal record's generated members by expanding the column list, plus text
 * summaries of the terminal and its printer. Every entry is a column, so one macro serves fields,
 * reset, copy and names.
 */
#include "core/TDadosTerminal.h"

#include "core/TLeitorCampos.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

void TDadosTerminal::Limpar()
{
// Resets evaluate TDateTime::agora() and hoje() at each call, so both dates take the moment of
// this Limpar.
#define ZAVO_LIMPAR(nome, Tipo, reset) nome = reset;
    ZAVO_CAMPOS_DADOS_TERMINAL(ZAVO_LIMPAR)
#undef ZAVO_LIMPAR
}

void TDadosTerminal::CopiarLinha(const Query& AQuery)
{
#define ZAVO_COPIAR(nome, Tipo, reset) LeitorCampos::Ler(AQuery, QStringLiteral(#nome), nome);
    ZAVO_CAMPOS_DADOS_TERMINAL(ZAVO_COPIAR)
#undef ZAVO_COPIAR
}

QStringList TDadosTerminal::Colunas()
{
    QStringList colunas;
#define ZAVO_NOME(nome, Tipo, reset) colunas.append(QStringLiteral(#nome));
    ZAVO_CAMPOS_DADOS_TERMINAL(ZAVO_NOME)
#undef ZAVO_NOME
    return colunas;
}

bool TDadosTerminal::UsaBalanca() const
{
    return BALANCA_PORTA != QLatin1String("NAO") && BALANCA_MARCA != QLatin1String("NAO");
}

QString TDadosTerminal::DescricaoCompleta() const
{
    // The placeholders are filled in order: NOME, IP, TIPO_PDV.
    QString r = Format(u"%s (%s) - %s", {NOME, IP, TIPO_PDV});
    if (EhCaixa())
        r += QStringLiteral(" [CAIXA]");
    return r;
}

QString TDadosTerminal::ConfiguracaoImpressao() const
{
    // LARGURA_BOBINA fills the %d: 80 gives "Bobina: 80mm".
    return Format(u"Impressora: %s %s - Porta: %s - Bobina: %dmm",
                  {FABIMPRESSORA, MODELO, PORTA, LARGURA_BOBINA});
}
