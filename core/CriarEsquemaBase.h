#pragma once

// Creates the base schema on a new database: every domain, table, view, trigger and procedure
// the program takes for granted, and the reference rows its windows expect (states and
// municipalities, tax-code tables, card brands, a default chart of accounts with its income-
// statement lines, CFOP codes, the windows of the rights). It is the state the numbered schema
// upgrades start from, so the start-up runs it right after connecting and before them.
//
// It acts only while the database lacks CONFIG_VERSAO, which it creates last (empty: the
// upgrade runner writes the first version row), so that table marks a complete base. It can
// run again after a failure half-way: an object the catalogue already holds is skipped, each
// object is committed on its own before the rows that need it, and the rows are written with
// "UPDATE OR INSERT ... MATCHING" their natural key.

#include <functional>

#include <QString>

class Connection;

// Called before each step with its description ("TABLE CAD_CLIENTES", "DADOS MUNICIPIOS",
// "IDENTIDADE PLANO_CONTAS_DETALHES", "TABLE CONFIG_VERSAO"...); an exception it raises stops
// the creation there, as a failure would.
using TObservadorEsquema = std::function<void(const QString& passo)>;

// Raises DbError (or std::invalid_argument for a damaged schema resource).
void CriarEsquemaBase(Connection& conexao, const TObservadorEsquema& antesDoPasso = {});

// True when the database holds CONFIG_VERSAO, the mark of a complete base schema.
[[nodiscard]] bool EsquemaBaseCompleto(Connection& conexao);

// The start-up's creation: embedded, CriarEsquemaBase. On a server the base is created under the
// upgrade's turn (TVezAtualizacao), read again once the turn is held, so two first starts on one
// empty database create it once: the second waits (its wait box naming the first computer) and
// finds it made. False when the wait ended first, told (TFrmAtualizaBanco::MensagemEsperaEsgotada):
// the start stops. Checkpoint "esquema_base.passo" before each step on a server. Raises DbError.
[[nodiscard]] bool CriarEsquemaBaseNaVez(Connection& conexao);
