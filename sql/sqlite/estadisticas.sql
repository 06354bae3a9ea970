-- ConsultaIxo: installation-wide statistics database VL_ESTADISTICAS, embedded store (SQLite).
-- Settings shared by every company of the installation (the command time-out among them),
-- read by CfgVL and written by GrabaCfgVL. Same table as the company database's configuration.
-- The SQL Server version is sql/sqlserver/estadisticas.sql.

CREATE TABLE TA_CONFIGURACION (
    GRUPO           VARCHAR(50)   COLLATE NOCASE NOT NULL DEFAULT 'DATOS',
    CLAVE           VARCHAR(100)  COLLATE NOCASE NOT NULL,
    VALOR           VARCHAR(1000) COLLATE NOCASE,
    valoraux        VARCHAR(1000) COLLATE NOCASE,
    PoliticaNegocio BIT DEFAULT 0,
    CONSTRAINT PK_TA_CONFIGURACION PRIMARY KEY (CLAVE, GRUPO)
);
