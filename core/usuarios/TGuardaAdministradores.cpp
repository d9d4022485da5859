#include "core/usuarios/TGuardaAdministradores.h"

#include "core/usuarios/TRegrasUsuario.h"
#include "platform/db/Connection.h"
#include "platform/db/RetryOnConflict.h"
#include "platform/db/TransactionGuard.h"

TGuardaAdministradores::TGuardaAdministradores(Connection& AConexao) : FConexao(AConexao) {}

QString TGuardaAdministradores::gravar(int ACodigo, const std::function<QString()>& ARecusa,
                                      const std::function<void()>& AEscrever)
{
    QString recusa;
    retryOnConflict(FConexao, [&] {
        TransactionGuard guarda(FConexao);
        TRegrasUsuario::TravarAdministradores(FConexao);
        // The user's own row after the administrators' (a register's opening takes only his):
        // a register opened for him is committed before this reads the registers, or waits for
        // this commit and finds him gone or inactive.
        FUsuario = ACodigo > 0 ? TRegrasUsuario::TravarUsuario(FConexao, nullptr, ACodigo) : std::nullopt;
        // Read under the locks: what another terminal committed is seen, what it is about to
        // write waits for this commit.
        if (FAutor > 0 && !TRegrasUsuario::AdministradorUtil(FConexao, FAutor))
            recusa = TextoSomenteAdministrador();
        else
            recusa = ARecusa();
        if (!recusa.isEmpty())
            return false;
        AEscrever();
        if (FAntesDeConfirmar)
            FAntesDeConfirmar();
        guarda.commit();
        return true;
    });
    return recusa;
}

QString TGuardaAdministradores::TextoSomenteAdministrador()
{
    return QStringLiteral("Somente um administrador pode alterar usuários e permissões.");
}

QString TGuardaAdministradores::Alterar(int ACodigo, bool AAtivo, bool AAdministrador,
                                        const std::function<void()>& AEscrever)
{
    if (FAutor <= 0 && (ACodigo <= 0 || (AAtivo && AAdministrador))) {
        AEscrever();
        return {};
    }
    return gravar(
        ACodigo,
        [&] {
            // An active user made inactive would leave a register open in his name with no one
            // who can close it; one already inactive keeps what older versions left.
            if (!AAtivo && FUsuario && FUsuario->Ativo)
                if (QString caixa = TRegrasUsuario::RecusaComCaixaAberto(FConexao, ACodigo, false); !caixa.isEmpty())
                    return caixa;
            return TRegrasUsuario::RecusaUltimoAdministrador(FConexao, ACodigo, AAtivo, AAdministrador);
        },
        AEscrever);
}

QString TGuardaAdministradores::Excluir(int ACodigo, const std::function<void()>& AEscrever)
{
    return gravar(
        ACodigo,
        [&] {
            // A register open in his name would be left with no one who can close it.
            const QString caixa = TRegrasUsuario::RecusaComCaixaAberto(FConexao, ACodigo, true);
            return caixa.isEmpty() ? TRegrasUsuario::RecusaExcluirUltimoAdministrador(FConexao, ACodigo) : caixa;
        },
        AEscrever);
}
