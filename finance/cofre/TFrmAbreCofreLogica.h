#pragma once

// The safe's opening dialog without a screen: the operator loaded when it is shown, and the
// confirmation (F2) that checks the operator and the password and opens the safe of the company
// chosen in the safe window. The stored password is held only for the check and never shown.

#include <QString>

class Connection;

class TFrmAbreCofreLogica
{
public:
    TFrmAbreCofreLogica(Connection& AConexao, int AEmpresa, const QString& ATerminal);

    enum class TCampo { Nenhum, Operador, Senha, Valor };
    struct TResultado
    {
        bool Aberto = false;
        // Information to show; empty when the safe opened.
        QString Mensagem;
        TCampo Foco = TCampo::Nenhum;
        int Cofre = 0;
    };

    // FormShow: the operator's name and stored password; false with "Usuário não encontrado."
    // when there is no such user.
    bool CarregarOperador(int AIdOperador, QString* AMensagem);
    [[nodiscard]] int IdOperador() const { return FIdOperador; }
    [[nodiscard]] const QString& NomeOperador() const { return FNomeOperador; }

    // btnOKClick: operator, password (compared as the login compares it, exactly as typed),
    // amount ("Valor Abertura R$", read by the one reader of typed money; a refusal carries its
    // message, and an empty amount is asked for: "0" opens an empty safe), then the safe and its
    // opening credit.
    TResultado Concluir(const QString& ASenha, const QString& AValor);

private:
    Connection& FConexao;
    int FEmpresa = 0;
    QString FTerminal;
    int FIdOperador = 0;
    QString FNomeOperador;
    QString FSenha;
};
