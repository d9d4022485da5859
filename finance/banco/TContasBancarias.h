#pragma once

// What the bank windows share: the company's active accounts as their lists offer them and its
// accounts as the code edits that take one offer them, the
// plain message box and question every message of these windows is, the amount typed in their
// boxes, and the pt-BR money text "R$ #,##0.00".

#include <optional>
#include <vector>

#include <QChar>
#include <QString>

#include "platform/money/Currency.h"

class Connection;
class TEditCodigoPesquisa;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

struct TContaBancaria
{
    int ID_CAIXA_BANCO = 0;
    int BANCO = 0;
    QString AGENCIA;
    QString CTA_CORRENTE;
    Currency SALDO;
    QString DESCRICAO;
};

namespace ContasBancarias {

// The company's accounts with ATIVO 'SIM', by holder's name. ADescricaoCompleta: the display
// text is holder + " - Ag: " + branch + " Cc: " + account (the browser's), else the holder alone.
// Raises the database's failure.
[[nodiscard]] std::vector<TContaBancaria> Carregar(Connection& AConexao, int AEmpresa, bool ADescricaoCompleta);

// The code edit of a bank account (a settlement's "Debitar em Conta Corrente", a report's
// filter): its look-up by code and its search (F8) reach only company AEmpresa's accounts, shown
// by DADOS_CONTA of VIEW_CONTA_CORRENTE_DADOS. Another company's code is not found ("***").
void PesquisarContasDaEmpresa(TEditCodigoPesquisa& AEdit, int AEmpresa);
// DADOS_CONTA of company AEmpresa's account AConta; empty for none, for an unknown code and for
// another company's account.
[[nodiscard]] QString DadosConta(Connection& AConexao, int AEmpresa, int AConta);

// A plain message box with OK.
void Mensagem(const QString& ATexto);
// A plain Yes/No question; True for Yes.
[[nodiscard]] bool Pergunta(const QString& ATexto);

// "R$ " + "#,##0.00": "R$ 1.234,56", "R$ -20,00".
[[nodiscard]] QString Moeda(Currency AValor);

// The amount boxes take digits and ',' (and Backspace and Enter, which are no characters).
[[nodiscard]] bool CaractereValorAceito(QChar ACaractere);

// The amount checks of both dialogs, each told: empty (AMensagemVazio), refused by the one
// reader of typed money (ValorDigitado::LerDinheiro, with its message: unreadable, a fraction of
// a cent, negative), 0 ("O valor deve ser maior que zero."). The amount when it passes.
[[nodiscard]] std::optional<Currency> ValidarValor(const QString& ATexto, const QString& AMensagemVazio);

// The dialogs' shared fields, named: "dtpData" (dd/mm/yyyy with a calendar), "edtValor" (its keys
// filtered), "edtHistorico" (200 characters), "memObservacoes" (500 characters), and a button that
// Enter does not press.
[[nodiscard]] QDateEdit* CampoData(QWidget* APai);
[[nodiscard]] QLineEdit* CampoValor(QWidget* APai);
[[nodiscard]] QLineEdit* CampoHistorico(QWidget* APai);
[[nodiscard]] QPlainTextEdit* CampoObservacoes(QWidget* APai);
[[nodiscard]] QPushButton* Botao(QWidget* APai, const QString& ANome, const QString& ATexto);

// Lets only the keys of CaractereValorAceito type into the box (keys without text pass).
void FiltrarTeclasValor(QLineEdit* AEdit);
// Keeps the notes box at most AMaximo characters.
void LimitarTexto(QPlainTextEdit* AMemo, int AMaximo);

// "yyyymmddhhnnss" of the clock's now.
[[nodiscard]] QString CarimboAgora();

} // namespace ContasBancarias
