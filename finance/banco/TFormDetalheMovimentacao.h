#pragma once

// "Detalhes da Movimentação": the read-only detail of one bank movement. A thin dialog over
// TFormDetalheMovimentacaoLogica.

#include <QDialog>

#include "finance/banco/TFormDetalheMovimentacaoLogica.h"

class QLabel;

class TFormDetalheMovimentacao : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDetalheMovimentacao(QWidget* AOwner = nullptr);

    // Clears the labels, loads the movement and sets the labels' colours and styles.
    void ExibirDetalhes(int AIdMovimento);

    [[nodiscard]] const TFormDetalheMovimentacaoLogica& Logica() const { return FLogica; }

    QLabel* lblIdMovimentacao = nullptr;
    QLabel* lblData = nullptr;
    QLabel* lblTipoMovimentacao = nullptr;
    QLabel* lblValor = nullptr;
    QLabel* lblContaBancaria = nullptr;
    QLabel* lblDocumento = nullptr;
    QLabel* lblHistorico = nullptr;
    QLabel* lblObservacoes = nullptr;
    QLabel* lblEfetivado = nullptr;
    QLabel* lblUsuario = nullptr;
    QLabel* lblTerminal = nullptr;
    QLabel* lblDataCriacao = nullptr;
    QLabel* lblDataAtualizacao = nullptr;

private:
    void Exibir();

    TFormDetalheMovimentacaoLogica FLogica;
};
