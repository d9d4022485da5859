#pragma once

// One computer of the active company: one field per column of CONFIG_TERMINAIS (printer,
// DANFCe destination, fiscal or non-fiscal point of sale, NFC-e settings, the scale's serial
// settings). The company session holds the current terminal and the company's list.
//
// The column list below generates the fields with their reset values, Limpar and the row copy.
// Amounts and rates (VBCUFDEST to BCICMS) are Currency; the print margins are millimetres.

#include <QString>
#include <QStringList>

#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

class Query;

// COLUNA(field = column, type, reset value).
#define ZAVO_CAMPOS_DADOS_TERMINAL(COLUNA)                          \
    COLUNA(IP, QString, QString())                                  \
    COLUNA(NOME, QString, QString())                                \
    COLUNA(EMPRESA, int, 0)                                         \
    COLUNA(VERSAO, QString, QStringLiteral("NAO"))                  \
    COLUNA(TIPO_BROWSER, QString, QString())                        \
    COLUNA(DT_VERSAO, QString, QString())                           \
    COLUNA(DT_ULTIMA_ATUALIZACAO, TDateTime, TDateTime::agora())    \
    COLUNA(DATA_SISTEMA, TDateTime, TDateTime::hoje())              \
    COLUNA(IMPRIME, QString, QStringLiteral("NAO"))                 \
    COLUNA(USAGAVETA, QString, QStringLiteral("NAO"))               \
    COLUNA(FABIMPRESSORA, QString, QString())                       \
    COLUNA(MODELO, QString, QString())                              \
    COLUNA(PORTA, QString, QStringLiteral("USB"))                   \
    COLUNA(VELOCIDADE, int, 9600)                                   \
    COLUNA(NVIAS, int, 1)                                           \
    COLUNA(TIPOIMPRESSORA, QString, QStringLiteral("NAO"))          \
    COLUNA(IMPRIME_FECHAMENTO, QString, QStringLiteral("NAO"))      \
    COLUNA(DESTINO_IMPRESSAO, QString, QStringLiteral("IMPRESSORA")) \
    COLUNA(ESC_POS_DIRETO, QString, QStringLiteral("NAO"))          \
    COLUNA(PAGINA_CODIGO, QString, QStringLiteral("CP850"))         \
    COLUNA(TAMANHO_FONTE, int, 12)                                  \
    COLUNA(MARGEM_DIREITA, double, 0.0)                             \
    COLUNA(MARGEM_ESQUERDA, double, 0.0)                            \
    COLUNA(MARGEM_INFERIOR, double, 0.0)                            \
    COLUNA(MARGEM_SUPERIOR, double, 0.0)                            \
    COLUNA(LARGURA_BOBINA, int, 80)                                 \
    COLUNA(IMPRIME_DUAS_LINHAS, QString, QStringLiteral("NAO"))     \
    COLUNA(ESPACO_ENTRE_LINHAS, QString, QStringLiteral("NAO"))     \
    COLUNA(LINHAS_ENTRE_CUPOM, QString, QStringLiteral("NAO"))      \
    COLUNA(SERIE, QString, QStringLiteral("NAO"))                   \
    COLUNA(NUMERACAO_INICIAL, int, 1)                               \
    COLUNA(CONTINGENCIA, QString, QStringLiteral("NAO"))            \
    COLUNA(LOGADO, QString, QStringLiteral("NAO"))                  \
    COLUNA(EH_CAIXA, QString, QStringLiteral("NAO"))                \
    COLUNA(FLAG, QString, QStringLiteral("NAO"))                    \
    COLUNA(BALANCA_PORTA, QString, QStringLiteral("NAO"))           \
    COLUNA(BALANCA_MARCA, QString, QStringLiteral("NAO"))           \
    COLUNA(BALANCA_PARIDADE, QString, QStringLiteral("NONE"))       \
    COLUNA(BALANCA_STOPBITS, QString, QStringLiteral("NAO"))        \
    COLUNA(BALANCA_HANDSHAKING, QString, QStringLiteral("NONE"))    \
    COLUNA(BALANCA_VELOCIDADE, QString, QStringLiteral("NAO"))      \
    COLUNA(BALANCA_DATABITS, QString, QStringLiteral("NAO"))        \
    COLUNA(VBCUFDEST, Currency, Currency())                         \
    COLUNA(PFCPUFDEST, Currency, Currency())                        \
    COLUNA(PICMSUFDEST, Currency, Currency())                       \
    COLUNA(PICMSINTER, Currency, Currency())                        \
    COLUNA(PICMSINTERPART, Currency, Currency())                    \
    COLUNA(VFCPUFDEST, Currency, Currency())                        \
    COLUNA(VICMSUFDEST, Currency, Currency())                       \
    COLUNA(VICMSUFREMET, Currency, Currency())                      \
    COLUNA(CALCULA_ST, QString, QStringLiteral("NAO"))              \
    COLUNA(IVA_ST, Currency, Currency())                            \
    COLUNA(ICMS_ST, Currency, Currency())                           \
    COLUNA(BICMS_ST, Currency, Currency())                          \
    COLUNA(VLR_ICMS_ST, Currency, Currency())                       \
    COLUNA(BCICMS, Currency, Currency())                            \
    COLUNA(NFCE_DANFE, QString, QStringLiteral("ESCPOS"))           \
    COLUNA(MODELOESCPOS, QString, QString())                        \
    COLUNA(PORTAESCPOS, QString, QString())                         \
    COLUNA(ABRIRGAVETA, QString, QStringLiteral("NAO"))             \
    COLUNA(PDVTIPOFISCAL, QString, QStringLiteral("FISCAL"))        \
    COLUNA(NFCE_CFOP, int, 5102)                                    \
    COLUNA(NFCE_QRCODE, int, 1)                                     \
    COLUNA(SAT_CFOP, int, 5102)                                     \
    COLUNA(SATASSINATURA, QString, QString())                       \
    COLUNA(SATCODATIV, QString, QString())                          \
    COLUNA(SATDLL, QString, QString())                              \
    COLUNA(CREDIARIO, QString, QString())                           \
    COLUNA(TIPO_PDV, QString, QStringLiteral("NORMAL"))             \
    COLUNA(ID_COMPUTADOR, QString, QString())

struct TDadosTerminal
{
#define ZAVO_DECLARAR_CAMPO(nome, Tipo, reset) Tipo nome = reset;
    ZAVO_CAMPOS_DADOS_TERMINAL(ZAVO_DECLARAR_CAMPO)
#undef ZAVO_DECLARAR_CAMPO

    // Every field back to its reset value (DT_ULTIMA_ATUALIZACAO now, DATA_SISTEMA today).
    void Limpar();
    // Copies every column of the query's current row into its field; fields whose column the
    // row lacks keep their value.
    void CopiarLinha(const Query& AQuery);
    // The columns of CONFIG_TERMINAIS this record holds, in field order.
    [[nodiscard]] static QStringList Colunas();

    // NOME not empty.
    [[nodiscard]] bool EstaPreenchido() const { return !NOME.isEmpty(); }
    [[nodiscard]] bool EhCaixa() const { return EH_CAIXA == QLatin1String("SIM"); }
    [[nodiscard]] bool EstaLogado() const { return LOGADO == QLatin1String("SIM"); }
    [[nodiscard]] bool ImprimeDocumento() const { return IMPRIME == QLatin1String("SIM"); }
    // BALANCA_PORTA and BALANCA_MARCA both other than "NAO".
    [[nodiscard]] bool UsaBalanca() const;
    // "NOME (IP) - TIPO_PDV", with " [CAIXA]" for a cash register.
    [[nodiscard]] QString DescricaoCompleta() const;
    // "Impressora: FABIMPRESSORA MODELO - Porta: PORTA - Bobina: LARGURA_BOBINAmm".
    [[nodiscard]] QString ConfiguracaoImpressao() const;
};
