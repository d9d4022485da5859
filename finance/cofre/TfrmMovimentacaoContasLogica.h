#pragma once

// The moves dialog without a screen: the origin (title, label, balance), the counterparts of the
// company, the history, the checks in order and the move itself.

#include <QDate>
#include <QList>
#include <QString>

#include "finance/cofre/TPostagemMovimentacao.h"
#include "platform/money/Currency.h"

class Connection;

class TfrmMovimentacaoContasLogica
{
public:
    explicit TfrmMovimentacaoContasLogica(Connection& AConexao);

    TTipoOrigem FTipoOrigem = TTipoOrigem::toNaoDefinido;
    int FIdOrigem = 0;
    int FIdUsuario = 0;
    int FIdEmpresa = 0;

    // Filled by CarregarOrigem.
    QString Titulo = QStringLiteral("MOVIMENTAÇÃO ENTRE CONTAS");
    QString RotuloOrigem;
    QString RotuloSaldo;
    Currency FSaldoAtual;
    QList<TDestinoInfo> FListaDestinos;

    // Raise PlatformError with the texts to show ("Caixa não encontrado ou não está aberto!", ...,
    // "Nenhum destino disponível para movimentação!").
    void CarregarOrigem();
    void CarregarDestinos();
    // The entry at AIndice of FListaDestinos; toNaoDefinido, 0 and empty otherwise.
    [[nodiscard]] TDestinoInfo ObterDestinoSelecionado(int AIndice) const;
    // "%s DE %s #%d PARA %s".
    [[nodiscard]] QString AtualizarHistorico(bool ASangria, int AIndiceDestino) const;

    struct TEntrada
    {
        QString Valor;
        QString Especie;
        int IndiceDestino = -1;
        QString Documento;
        QDate Data;
        bool Sangria = true;
    };
    // The checks in the dialog's order; raises PlatformError with the first failing text.
    void ValidarMovimentacao(const TEntrada& AEntrada) const;
    // The move; raises PlatformError "Erro ao executar movimentação: " + reason, nothing written.
    void ExecutarMovimentacao(const TEntrada& AEntrada);

    // Kinds of money offered, in order.
    [[nodiscard]] static QStringList Especies();

private:
    Connection& FConexao;
};
