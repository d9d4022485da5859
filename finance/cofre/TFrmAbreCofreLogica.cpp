/*
 * Loads an operator's name and stored password from CAD_USUARIO, then validates a confirmation and
 * posts the safe's opening through TPostagemCofre. CarregarOperador must run before Concluir,
 * because Concluir checks against the FIdOperador and FSenha it stored. Concluir stops at the
 * first failed check and returns a TResultado with Aberto false, a message and the field to focus.
 */
#include "finance/cofre/TFrmAbreCofreLogica.h"

#include "core/ValorDigitado.h"
#include "finance/cofre/TPostagemCofre.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"

TFrmAbreCofreLogica::TFrmAbreCofreLogica(Connection& AConexao, int AEmpresa, const QString& ATerminal)
    : FConexao(AConexao), FEmpresa(AEmpresa), FTerminal(ATerminal)
{
}

bool TFrmAbreCofreLogica::CarregarOperador(int AIdOperador, QString* AMensagem)
{
    // The name and password are cleared before the query, so a missing user leaves them empty
    // instead of keeping the previous operator's values.
    FIdOperador = AIdOperador;
    FNomeOperador.clear();
    FSenha.clear();
    Query q(FConexao, QStringLiteral("SELECT USERNAME, SENHA FROM CAD_USUARIO WHERE CODIGO = :CODIGO"));
    q.param(QStringLiteral("CODIGO")).setInteger(AIdOperador);
    q.open();
    if (q.eof()) {
        if (AMensagem)
            *AMensagem = QStringLiteral("Usuário não encontrado.");
        return false;
    }
    FNomeOperador = q.field(0).asString();
    FSenha = q.field(1).asString();
    return true;
}

// The checks run in a fixed order: operator, password not blank, password match, amount not blank,
// then amount accepted by RecusaDinheiro. For example, a password of "  " returns "Informe o campo
// Senha" with Foco Senha, and never reaches the comparison.
TFrmAbreCofreLogica::TResultado TFrmAbreCofreLogica::Concluir(const QString& ASenha, const QString& AValor)
{
    TResultado r;
    if (FIdOperador <= 0) {
        r.Mensagem = QStringLiteral("Informe o campo ID Operador(a)");
        r.Foco = TCampo::Operador;
        return r;
    }
    // Only this blank test trims; the comparison below receives ASenha untrimmed.
    if (ASenha.trimmed().isEmpty()) {
        r.Mensagem = QStringLiteral("Informe o campo Senha");
        r.Foco = TCampo::Senha;
        return r;
    }
    // As the login compares it: exactly as typed.
    if (!TSenhaUsuario::ConferirDigitada(ASenha, FSenha).Confere) {
        r.Mensagem = QStringLiteral("Senha incorreta.");
        r.Foco = TCampo::Senha;
        return r;
    }
    // An empty box is no amount: the opening credit is asked for, 0 included.
    if (AValor.trimmed().isEmpty()) {
        r.Mensagem = QStringLiteral("Informe o valor de abertura do cofre (0,00 para abrir o cofre vazio).");
        r.Foco = TCampo::Valor;
        return r;
    }
    const QString recusa = ValorDigitado::RecusaDinheiro(AValor);
    if (!recusa.isEmpty()) {
        r.Mensagem = recusa;
        r.Foco = TCampo::Valor;
        return r;
    }
    TAberturaCofre d;
    d.ID_EMPRESA = FEmpresa;
    d.ID_USUARIO = FIdOperador;
    d.NOME_TERMINAL = FTerminal;
    d.VALOR = ValorDigitado::Valor(AValor);
    // Only TErroCofre is caught here. Its message comes back with Foco left at Nenhum and Aberto
    // false. Any other exception reaches the caller.
    try {
        r.Cofre = TPostagemCofre(FConexao).Abrir(d);
    } catch (const TErroCofre& e) {
        r.Mensagem = e.mensagem();
        return r;
    }
    // Cofre now holds the CODIGO that Abrir returned.
    r.Aberto = true;
    return r;
}
