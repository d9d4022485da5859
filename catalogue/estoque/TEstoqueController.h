#pragma once

// The stock service: every change of a product's stock (an item sold, an item returned, a count,
// a purchase) is one MOV_ESTOQUE row written here, whose balance the schema's triggers copy into
// CAD_PRODUTOS.ESTOQUESALDO. The product row is locked while the balance is read, so terminals
// moving one product on one server queue behind each other and none loses an update. Also
// answers balance questions and lists movements and products short of stock. Callers make one
// object per use on the shared connection.

#include <memory>
#include <mutex>

#include <QString>

#include "catalogue/estoque/TMovimentacaoEstoque.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

class Connection;
class Query;
class Transaction;

class TEstoqueController
{
public:
    // Flags from the active company: checks on, negative stock only when its
    // CONF_ESTOQUENEGATIVO is 'SIM' (no company row or a failure to read it: not allowed).
    explicit TEstoqueController(Connection& AConnection);
    TEstoqueController(Connection& AConnection, bool APermiteEstoqueNegativo, bool AControlaEstoque);
    TEstoqueController(const TEstoqueController&) = delete;
    TEstoqueController& operator=(const TEstoqueController&) = delete;

    // Writes one movement. Inside the connection's transaction (FDTransacao) when the caller
    // holds it open, so that it commits or rolls back with the caller's posting; otherwise in a
    // transaction of its own, committed before returning. Raises "Produto %d não encontrado",
    // and with the checks on "Quantidade deve ser maior que zero" (an adjustment may be 0) and
    // "Estoque insuficiente. Disponível: %.4f, Solicitado: %.4f"; database failures (the table's
    // and the product's checks, a lock held past the timeout) pass unchanged. Nothing is written
    // when it raises.
    void MovimentarEstoque(TMovimentacaoEstoque& Movimentacao);
    // ESTOQUESALDO of the product; 0 when it does not exist.
    [[nodiscard]] Currency ConsultarSaldo(int ProdutoID);
    // The same as ConsultarSaldo: no reserved quantity is subtracted.
    [[nodiscard]] Currency ConsultarEstoqueDisponivel(int ProdutoID);
    // An adjustment to NovoSaldo ("AJUSTE-MANUAL", the reason as its note).
    void AjustarEstoque(int ProdutoID, Currency NovoSaldo, const QString& Motivo, int UsuarioID);
    // The product's movements between the two dates, newest first, open; the caller owns it.
    [[nodiscard]] std::unique_ptr<Query> ObterMovimentacoes(int ProdutoID, TDateTime DataInicio, TDateTime DataFim);
    // Active products at or below their minimum stock (a minimum above 0), lowest balance first.
    [[nodiscard]] std::unique_ptr<Query> ObterProdutosBaixoEstoque();
    // True when every product's balance equals, within 0.01, the replay of its movements: the
    // quantity of its last adjustment (0 when none), plus later entries, less later exits and
    // transfers, returns stored as cancelled included.
    [[nodiscard]] bool ValidarIntegridadeEstoque();
    // One ESTOQUE_AUDITORIA row ('MANUAL', 'ESTOQUE_CONTROLLER') of the product's company, on the
    // connection's current transaction. Raises "Produto %d não encontrado" and database failures.
    void RegistrarAuditoria(int ProdutoID, Currency SaldoAnterior, Currency SaldoNovo, const QString& Detalhes);

    [[nodiscard]] bool PermiteEstoqueNegativo() const { return FPermiteEstoqueNegativo; }
    [[nodiscard]] bool ControlaEstoque() const { return FControlaEstoque; }

private:
    void Movimentar(TMovimentacaoEstoque& m, Transaction& t);

    Connection& FConnection;
    std::mutex FCriticalSection;
    bool FPermiteEstoqueNegativo = false;
    bool FControlaEstoque = false;
};
