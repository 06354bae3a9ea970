#pragma once
// Database platform: connections, statements, recordsets, transactions and schema rowsets in
// the manner of the OLE DB layer the suite was written for. The provider is chosen from the
// connection string (see provider.h). Failures add items to Errors() and raise ErrorEjecucion
// with the first item's Number; nothing else escapes.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/variant.h"
#include "data/platform/errors.h"

// Recordset::EOF() is the name the suite uses for the end-of-file mark; C's EOF macro would turn
// it into "(-1)". Files that include this header use std::char_traits<char>::eof() instead
// (<cstdio> is included first so that a later include cannot bring the macro back).
#undef EOF

namespace ixo::db {

enum CursorTypeEnum : int { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum : int { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum CursorLocationEnum : int { adUseServer = 2, adUseClient = 3 };
enum ObjectStateEnum : int { adStateClosed = 0, adStateOpen = 1 };
enum SchemaEnum : int { adSchemaColumns = 4, adSchemaTables = 20 };
// IsolationLevelEnum: the levels a connection can be asked for (ADO's values).
enum IsolationLevelEnum : int {
    adXactUnspecified = -1, adXactReadUncommitted = 256, adXactReadCommitted = 4096,
    adXactRepeatableRead = 65536, adXactSerializable = 1048576,
};

class Recordset;
class ProviderConnection;  // provider.h

// Test seam: called with "Execute", "Open", "BeginTrans", "CommitTrans" or "RollbackTrans" and
// the statement (if any) before each operation of any connection, so a test can break the
// connection at a chosen step. Empty (the default) costs nothing.
using GanchoOperacion = std::function<void(const char* operacion, const std::string& sql)>;
void EstablecerGanchoOperacion(GanchoOperacion g);
void AvisarGanchoOperacion(const char* operacion, const std::string& sql);

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void SetConnectionTimeout(int segundos);
    void SetCommandTimeout(int segundos);
    void SetCursorLocation(int ubicacion);
    int ConnectionTimeout() const;
    int CommandTimeout() const;
    int CursorLocation() const;
    // The isolation level the session works under. Kept by the object: applied at once to an
    // open connection and again at every later Open (a reconnection keeps it). Until it is set
    // the driver's own level stands (adXactUnspecified). A database that cannot give the level
    // keeps its own; that is not an error.
    void SetIsolationLevel(int nivel);
    int IsolationLevel() const;

    // Opens with a connection string; 3705 when already open. Clears Errors() first.
    void Open(const std::string& connectionString);
    void Close();                                  // 3704 when already closed
    int State() const;                             // adStateClosed / adStateOpen
    const std::string& ConnectionString() const;   // as given to Open
    void SetDefaultDatabase(const std::string& nombre);
    // DBMS name read once from the live connection ("SQLite", "Microsoft SQL Server", "Oracle" ...).
    std::string Dbms() const;

    // Runs a statement (or a batch joined by line breaks). recordsAffected receives the count of
    // rows the last action statement changed (-1 when none). The result set of the last
    // statement that returned rows comes back as a read-only forward-only recordset, or nullptr.
    std::unique_ptr<Recordset> Execute(const std::string& sql, std::int32_t& recordsAffected);

    void BeginTrans();
    void CommitTrans();
    // A connection whose link is lost (native 11) has no transaction left to roll back: the
    // server ended it with the session. Then nothing is sent and the errors collection keeps
    // the loss as it is, so the caller reports one failure, not two.
    void RollbackTrans();
    // Transactions open on the session (BeginTrans and BEGIN TRANSACTION statements, nested ones
    // counted, like @@TRANCOUNT); 0 when closed or outside any.
    int TransactionLevel() const;
    // Changes every time the connection is opened: statements after a reopening no longer run
    // in a transaction begun before it.
    std::uint64_t SessionId() const;

    // adSchemaTables: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE.
    // adSchemaColumns: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION,
    //   DATA_TYPE, IS_NULLABLE, CHARACTER_MAXIMUM_LENGTH.
    // Restrictions follow the same order (catalogue, schema, table, column/type); Empty skips one.
    std::unique_ptr<Recordset> OpenSchema(int schema, const std::vector<Variant>& restrictions = {});

    Errors& GetErrors();
    const Errors& GetErrors() const;

    // The statements the provider last sent to its engine for Execute or Recordset::Open, each
    // as it ran (after the dialect translation); empty when nothing ran.
    std::vector<std::string> LastStatements() const;

    // For providers and recordsets only.
    std::shared_ptr<ProviderConnection> Provider() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// As in ADO, a field's name, type and size can be read on any open recordset, an empty one
// included; its value only on a current row (3021 otherwise).
class Field {
public:
    const std::string& Name() const { return name_; }
    const Variant& Value() const;
    void SetValue(Variant v);
    // Declared size for text columns (0 when unknown).
    int DefinedSize() const { return definedSize_; }
    // The OLE DB type code of the column, as the Columns schema rowset reports it: 3 integer,
    // 5 double, 6 currency, 135 date, 11 Boolean, 129 text, 128 without a declared type.
    int Type() const { return type_; }

private:
    friend class Recordset;
    std::string name_;
    Variant value_;
    int definedSize_ = 0;
    int type_ = 128;
    Recordset* owner_ = nullptr;
};

class ProviderCursor;  // provider.h

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens a query on a connection. Cursor type 0 with lock 1 reads forward only; 2/1-3 with
    // lock 3 allows AddNew/Update/Delete on a single-table query. 3705 when already open.
    void Open(const std::string& source, Connection& cnn, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly, int options = -1);
    int State() const;
    void Close();          // 3704 when closed
    void CancelUpdate();   // drops a pending AddNew or edit

    bool BOF() const;
    bool EOF() const;
    void MoveNext();       // 3021 at end of file
    void MoveFirst();
    std::int32_t RecordCount() const;  // -1 when the cursor cannot tell

    std::size_t FieldCount() const;
    Field& Fields(std::size_t indice);
    Field& Fields(const std::string& nombre);  // case-insensitive; 3265 when unknown
    const Variant& operator[](const std::string& nombre) { return Fields(nombre).Value(); }

    void AddNew();
    void Update();         // writes the pending new row or the edited current row
    void Delete();         // deletes the current row

    // For providers: installs the cursor that serves this recordset.
    void Attach(std::shared_ptr<ProviderCursor> cursor, std::shared_ptr<ProviderConnection> cnn, Errors* errors);

private:
    friend class Field;
    void MarkEdited(Field& f);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace ixo::db
