#pragma once

// The read-only detail of one bank movement: the texts of its labels and which of them are a
// credit's, a debit's, an effective or a pending movement's. The dialog
// (TFormDetalheMovimentacao) shows them with their colours and styles.

#include <QString>

class Connection;

struct TDetalheMovimentacao
{
    QString IdMovimentacao = QStringLiteral("-");
    QString Data = QStringLiteral("-");
    QString TipoMovimentacao = QStringLiteral("-");
    QString Valor = QStringLiteral("R$ 0,00");
    QString ContaBancaria = QStringLiteral("-");
    QString Documento = QStringLiteral("-");
    QString Historico = QStringLiteral("-");
    QString Observacoes = QStringLiteral("-");
    QString Efetivado = QStringLiteral("-");
    QString Usuario = QStringLiteral("-");
    QString Terminal = QStringLiteral("-");
    QString DataCriacao = QStringLiteral("-");
    QString DataAtualizacao = QStringLiteral("-");
    // Colours: the type and amount green for a credit, red for a debit; the status green when
    // effective, red when pending. Both false before a movement is loaded.
    bool Carregado = false;
    bool Credito = false;
    bool EfetivadoSim = false;
};

class TFormDetalheMovimentacaoLogica
{
public:
    explicit TFormDetalheMovimentacaoLogica(Connection& AConexao);

    // Clears the texts and loads the movement; a missing one ("Movimentação não encontrada.")
    // or a failure ("Erro ao carregar detalhes: " + message) is told and leaves them cleared.
    void ExibirDetalhes(int AIdMovimento);
    // False when the movement was not found or could not be read.
    bool CarregarDetalhes();
    // "Funcionalidade de edição em desenvolvimento." / "... de impressão ...".
    static void Editar();
    static void Imprimir();

    [[nodiscard]] const TDetalheMovimentacao& Detalhe() const { return FDetalhe; }
    [[nodiscard]] int IdMovimento() const { return FIdMovimento; }

private:
    Connection& FConexao;
    int FIdMovimento = 0;
    TDetalheMovimentacao FDetalhe;
};
